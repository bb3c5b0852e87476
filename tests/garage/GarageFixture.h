#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "garage/CarPriceAndStats.h"
#include "garage/GarageController.h"
#include "garage/UIController.h"
#include "platform/engine/Culture.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/GameServices.h"
#include "progress/Keys.h"
#include "garage/MoneySystemGarage.h"
#include "support/SceneFixture.h"

namespace pl::testing {

// Game services that count sign-ins and answer when told to (or at once).
class FakeGameServices : public services::GameServices {
 public:
  void Activate() override {}
  // With answerAtOnce set, the state is updated before the callback runs, so a callback that asks
  // IsAuthenticated gets the new answer. Otherwise the callback is queued and the state stays as
  // it was; a test that answers later must set authenticated and run the callback itself.
  void Authenticate(Callback done) override {
    ++signIns;
    if (answerAtOnce) {
      authenticated = succeed;
      done(succeed);
    } else {
      pending.push_back(std::move(done));
    }
  }
  bool IsAuthenticated() const override { return authenticated; }
  // The score is dropped, and the report succeeds exactly when the player is signed in.
  void ReportScore(std::int64_t, const std::string&, Callback done) override { done(authenticated); }
  void ShowAchievementsUI() override {}
  void ShowLeaderboardUI() override {}

  int signIns = 0;
  bool succeed = true;
  bool answerAtOnce = true;
  bool authenticated = false;
  // Unanswered sign-ins in the order they were made. This class does not empty the list.
  std::vector<Callback> pending;
};

// One car of the table below; the numbers are copied to the CarPriceAndStats of every instance
// built from it.
struct TestCar {
  const char* name;
  int price;
  int top_speed;
  int whp;
};

// A garage of three cars with the controller's panels, labels, wallet and map buttons.
class GarageFixture : public SceneFixture {
 protected:
  // A row's position is the car's id, and the first car is free.
  static constexpr TestCar kCars[] = {{"Alpha", 0, 150, 90}, {"Bravo", 5000, 180, 140}, {"Charlie", 12000, 210, 220}};

  GarageFixture() {
    engine.SetService<services::GameServices>(&services);
    for (const TestCar& car : kCars) {
      // The row is captured by value, so the builder does not depend on the loop variable when it
      // runs later.
      engine.RegisterPrefab(car.name, [car](Engine& e) {
        GameObject* root = e.CreateObject(car.name);
        root->tag = "CarInstance";
        auto* stats = root->AddComponent<CarPriceAndStats>();
        stats->price = car.price;
        stats->top_speed = car.top_speed;
        stats->whp = car.whp;
        return root;
      });
      engine.resources().Add<Prefab>("cars", car.name, std::make_shared<Prefab>(Prefab{car.name}));
    }
    engine.resources().Add<Prefab>("wheels", "Rim", std::make_shared<Prefab>(Prefab{"Rim"}));
    engine.scenes().Register("Garage", [this](Engine& e) { BuildGarage(e); });
    engine.scenes().Register("LoadScreen", [](Engine&) {});
    engine.scenes().Register("CityMap", [](Engine& e) { e.CreateObject("CityGround"); });
  }
  // Cleared here because the engine, owned by a base class, outlives the services member.
  ~GarageFixture() override { engine.SetService<services::GameServices>(nullptr); }

  void BuildGarage(Engine& e) {
    GameObject* holder = e.CreateObject("CarsCollectionHolder");
    GameObject* go = e.CreateObject("GarageController");
    auto* g = go->AddComponent<GarageController>();
    g->turntable = holder;
    auto* ui = e.CreateObject("UIController")->AddComponent<UIController>();
    g->ui = ui;
    GameObject* noMoney = e.CreateObject("NoMoney");
    noMoney->SetActive(false);
    ui->noMoney = noMoney;
    GameObject* label = e.CreateObject("Money");
    label->AddComponent<Text>();
    auto* wallet = label->AddComponent<MoneySystemGarage>();
    wallet->screens = ui;
    g->garageWallet = wallet;
    g->buyPanel = e.CreateObject("BuyPanel");
    g->carPrice = e.CreateObject("CarPrice")->AddComponent<Text>();
    g->carMaxSpeed = e.CreateObject("CarMaxSpeed")->AddComponent<Text>();
    g->carPower = e.CreateObject("CarWhp")->AddComponent<Text>();
    g->desertMap = e.CreateObject("DesertMapButton");
    g->desertMapLock = e.CreateObject("DesertMapLock");
    GameObject* daily = e.CreateObject("DailyBonus");
    daily->SetActive(dailyShownAtBuild);
    g->dailyBonus = daily;
    ui->dailyBonus = daily;
  }

  // Loads the garage and runs its start-up.
  GarageController* OpenGarage() {
    // The step after loading runs the start-up, so the returned controller has already chosen its
    // car. A later load replaces it.
    LoadNow("Garage");
    Step();
    garage = engine.FindObjectOfType<GarageController>();
    return garage.get();
  }

  std::string ShownCarName() {
    GameObject* car = garage->currentCar();
    return car ? car->name : "";
  }
  // Marks the first launch as done so the start-up runs the daily check instead.
  void ReturningPlayer(int money) {
    store.SetInt(keys::kFirstTimeInit, 1);
    store.SetInt(keys::kSpecialUpdate0, 1);
    store.SetInt(keys::kMoney, money);
    store.SetString(keys::kLastRewarded, engine.culture().FormatDateTime(engine.clock().Now()));
    for (int id = 1; id < 3; ++id) store.SetInt(keys::BoughtCar(id), 1);
  }

  FakeGameServices services;
  Ref<GarageController> garage;
  bool dailyShownAtBuild = false;
};

}  // namespace pl::testing
