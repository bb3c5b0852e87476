#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "car/Odometer.h"
#include "platform/engine/Culture.h"
#include "platform/engine/ui/Text.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// Bodies gliding without gravity at a steady speed, each with a bare controller and an
// odometer, and a HUD label tagged for the odometer.
class OdometerTest : public SceneFixture {
 protected:
  OdometerTest() { PhysicsWorld::Install(engine); }

  enum class Driver { Player, Computer, OnlineCopy };
  CarController* Glider(Driver driver, float kmh) {
    GameObject* go = engine.CreateObject("Glider");
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, kmh / 3.6f});
    auto* car = go->AddComponent<CarController>();
    car->canControl = driver == Driver::Player;
    car->externalController = driver != Driver::Player;
    go->AddComponent<Odometer>();
    return car;
  }
  Text* Label() {
    GameObject* go = engine.CreateObject("OdometerText");
    go->tag = Odometer::kLabelTag;
    return go->AddComponent<Text>();
  }
  // Starts everything, then runs `steps` physics steps of 0.02 s.
  void Run(int steps) {
    engine.Frame(0.0f);
    for (int i = 0; i < steps; ++i) engine.Frame(0.02f);
  }
};

// 72 km/h is 20 m/s: 100 steps of 0.02 s cover 40 m.
TEST_F(OdometerTest, CountsTheTrueDistanceOfThePlayersCarOnly) {
  struct Case {
    Driver driver;
    float kmh;
    double added;
    const char* shown;
  };
  const Case cases[] = {
      {Driver::Player, 72.0f, 0.04, "0.54 km"},  {Driver::Player, 36.0f, 0.02, "0.52 km"},
      {Driver::Player, 5.0f, 0.0, "0.5 km"},     {Driver::Computer, 72.0f, 0.0, ""},
      {Driver::OnlineCopy, 72.0f, 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.driver) << " at " << c.kmh << " km/h");
    store.SetFloat(keys::kKm, 0.5f);
    Text* label = Label();
    CarController* car = Glider(c.driver, c.kmh);
    Run(100);
    EXPECT_NEAR(store.GetFloat(keys::kKm), 0.5 + c.added, 1e-5);
    EXPECT_EQ(label->text, c.shown);
    engine.DestroyImmediate(car->gameObject());
    engine.DestroyImmediate(label->gameObject());
  }
}

// A computer car and another player's copy racing beside the player add nothing of their own.
TEST_F(OdometerTest, CarsBesideThePlayerAddNothing) {
  store.SetFloat(keys::kKm, 0.0f);
  Glider(Driver::Player, 36.0f);
  Glider(Driver::Computer, 144.0f);
  Glider(Driver::OnlineCopy, 144.0f);
  Run(100);
  EXPECT_NEAR(store.GetFloat(keys::kKm), 0.02, 1e-5);
}

// The store sees the total about once a second of driving (each write is a commit on the phone's
// flash), and all of it when the game pauses or the car goes with its scene. Between writes, a
// crash loses at most the last second: 20 m at 72 km/h.
TEST_F(OdometerTest, StoresTheTotalOnceASecondAndWhenTheGamePausesOrTheCarGoes) {
  struct CountingStore : MemoryStore {
    int kmWrites = 0;
    void SetFloat(const std::string& key, float value) override {
      if (key == keys::kKm) ++kmWrites;
      MemoryStore::SetFloat(key, value);
    }
  } counting;
  engine.SetService<SettingsStore>(&counting);
  counting.SetFloat(keys::kKm, 1.0f);
  counting.kmWrites = 0;
  Text* label = Label();
  CarController* car = Glider(Driver::Player, 72.0f);
  auto* odometer = car->GetComponent<Odometer>();

  double lostMost = 0.0;
  engine.Frame(0.0f);
  for (int i = 0; i < 510; ++i) {  // 10.2 s
    engine.Frame(0.02f);
    lostMost = std::max(lostMost, odometer->GetKm() - static_cast<double>(counting.GetFloat(keys::kKm)));
  }
  EXPECT_EQ(counting.kmWrites, 10);
  EXPECT_LE(lostMost, 0.02 + 1e-5);
  EXPECT_GT(lostMost, 0.019);
  EXPECT_NEAR(odometer->GetKm(), 1.204, 1e-4);
  EXPECT_EQ(label->text, "1.2 km");

  engine.RaisePause(true);
  EXPECT_EQ(counting.GetFloat(keys::kKm), odometer->GetKm());
  engine.RaisePause(false);
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  const float total = odometer->GetKm();
  EXPECT_NE(counting.GetFloat(keys::kKm), total);
  engine.DestroyImmediate(car->gameObject());
  EXPECT_EQ(counting.GetFloat(keys::kKm), total);
  EXPECT_EQ(counting.kmWrites, 12);
  engine.SetService<SettingsStore>(&store);
}

TEST_F(OdometerTest, TheTotalIsTruncatedInTheCultureNumberForm) {
  struct Case {
    const char* culture;
    double km;
    const char* text;
  };
  for (Case c : {Case{"en_US", 12.3456, "12.34 km"}, Case{"de_DE", 12.3456, "12,34 km"}, Case{"en_US", 7.0, "7 km"},
                 Case{"en_US", 0.52f, "0.52 km"}, Case{"en_US", 0.999, "0.99 km"}}) {
    engine.SetCulture(Culture(c.culture, "UTC"));
    EXPECT_EQ(Odometer::Format(engine, c.km), c.text) << c.culture << " " << c.km;
  }
}

}  // namespace
}  // namespace pl::testing
