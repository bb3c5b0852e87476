#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GarageFixture.h"
#include "ads/AdsFixture.h"
#include "garage/CameraRotate.h"
#include "garage/CarCustomization.h"
#include "garage/CarPriceAndStats.h"
#include "garage/ColorPicker.h"
#include "garage/GarageController.h"
#include "garage/ObjectColor.h"
#include "garage/UIController.h"
#include "garage/WheelPreviewID.h"
#include "garage/WheelsGarageController.h"
#include "garage/WheelsPreview.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Culture.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "progress/Keys.h"
#include "garage/MoneySystemGarage.h"

namespace pl::testing {

// A small garage with every car feature: three cars (painted body, wheel mounts, wheel and
// paint behaviours), twelve wheel sets with their pictures and the shop's item template, the
// tuning panel, the three car panels with highlights and arrows, the screens, the orbit camera
// with its animator, the paint picker and the map lock, over the test-ad network.
class GarageFeatureFixture : public AdsFixture {
 protected:
  static constexpr int kWheelSets = 12;
  // The position in this array is the car's id, which sets its price and the store keys written by
  // ReturningPlayer.
  static constexpr const char* kCars[] = {"Alpha", "Bravo", "Charlie"};

  GarageFeatureFixture() {
    engine.SetService<services::GameServices>(&services);
    // Prices come out as 0, 5000 and 10000, so car 0 costs nothing.
    for (int id = 0; id < 3; ++id) RegisterCar(kCars[id], 5000 * id);
    for (int id = 0; id < kWheelSets; ++id) {
      std::string name = "Rim" + std::to_string(id);
      // The builder keeps its own copy of the name because it runs when the prefab is
      // instantiated, long after this loop's string is gone.
      engine.RegisterPrefab(name, [name](Engine& e) { return e.CreateObject(name); });
      engine.resources().Add<Prefab>("wheels", name, std::make_shared<Prefab>(Prefab{name}));
      auto picture = std::make_shared<Sprite>();
      // PreviewPictureName includes the folder, while the resource below is added with the folder
      // given separately, so the prefix is cut off. The cut goes by length (14 characters) and
      // does not check the text, so a different prefix there would silently give wrong names here.
      picture->name = WheelsPreview::PreviewPictureName(id).substr(std::string("WheelsPreview/").size());
      engine.resources().Add<Sprite>("WheelsPreview", picture->name, picture);
    }
    // The template for one entry of the wheel strip: a clickable root with Preview, Highlight and
    // Label children. The highlight starts hidden so that a fresh entry does not look selected.
    engine.RegisterPrefab("WheelPreview", [](Engine& e) {
      GameObject* item = e.CreateObject("WheelPreview");
      item->AddComponent<RectTransform>();
      item->AddComponent<Image>();
      item->AddComponent<Button>();
      e.CreateObject("Preview", item->transform())->AddComponent<Image>();
      GameObject* highlight = e.CreateObject("Highlight", item->transform());
      highlight->AddComponent<Image>();
      highlight->SetActive(false);
      e.CreateObject("Label", item->transform())->AddComponent<Text>()->text = "Owned";
      return item;
    });
    // The builder captures the fixture and runs at load time, so it sees the state the test has
    // set up by then.
    engine.scenes().Register("Garage", [this](Engine& e) { Build(e); });
    engine.scenes().Register("LoadScreen", [](Engine&) {});
    engine.scenes().Register("DesertMap", [](Engine& e) { e.CreateObject("DesertGround"); });
  }
  // The engine belongs to the base class and outlives the services member, so the pointer is
  // cleared before that member is destroyed.
  ~GarageFeatureFixture() override { engine.SetService<services::GameServices>(nullptr); }

  void RegisterCar(const std::string& name, int price) {
    engine.RegisterPrefab(name, [name, price](Engine& e) {
      GameObject* car = e.CreateObject(name);
      car->tag = "CarInstance";
      car->AddComponent<CarPriceAndStats>()->price = price;
      GameObject* shell = e.CreateObject("Shell", car->transform());
      GameObject* body = e.CreateObject("Body", shell->transform());
      body->tag = "ColorBody";
      auto* renderer = body->AddComponent<MeshRenderer>();
      renderer->sharedMaterials = {std::make_shared<Material>("CarPaint", Color(0.5f, 0.5f, 0.5f, 1))};
      body->AddComponent<ObjectColor>()->material = renderer->sharedMaterials[0];
      GameObject* mounts = e.CreateObject("Wheel Models", car->transform());
      for (const char* mount : {"FL", "FR", "RL", "RR"}) e.CreateObject(mount, mounts->transform());
      car->AddComponent<CarCustomization>();
      car->AddComponent<WheelsGarageController>()->fitting.size = 0.7f;
      return car;
    });
    engine.resources().Add<Prefab>("cars", name, std::make_shared<Prefab>(Prefab{name}));
  }

  // Creates a parentless object and sets its own active flag. Hidden ones can still be reached
  // through Named, which searches inactive objects too.
  static GameObject* Panel(Engine& e, const std::string& name, bool shown) {
    GameObject* go = e.CreateObject(name);
    go->SetActive(shown);
    return go;
  }

  void Build(Engine& e) {
    GameObject* turntable = e.CreateObject("Turntable");
    GameObject* holder = e.CreateObject("CarsCollectionHolder", turntable->transform());
    GameObject* controllerObject = e.CreateObject("GarageController");
    auto* g = controllerObject->AddComponent<GarageController>();
    g->turntable = holder;
    GameObject* screens = e.CreateObject("UIController");
    auto* ui = screens->AddComponent<UIController>();
    g->ui = ui;
    ui->garageController = g;
    GameObject* label = e.CreateObject("Money");
    label->AddComponent<Text>();
    auto* wallet = label->AddComponent<MoneySystemGarage>();
    wallet->screens = ui;
    g->garageWallet = wallet;
    g->buyPanel = e.CreateObject("BuyPanel");
    g->desertMap = e.CreateObject("DesertMapButton");
    g->desertMapLock = e.CreateObject("DesertMapLock");
    g->dailyBonus = ui->dailyBonus = Panel(e, "DailyBonus", false);
    ui->noMoney = Panel(e, "NoMoney", false);
    ui->theMoneyHolder = label;
    ui->moneyButton = e.CreateObject("ShopButton");
    ui->leftArrow = e.CreateObject("LeftArrow");
    ui->rightArrow = e.CreateObject("RightArrow");
    for (int i = 0; i < 3; ++i) ui->canvas.emplace_back(Panel(e, "Screen" + std::to_string(i), i == 0));

    struct Tuning {
      Ref<Text>* stage;
      Ref<Text>* price;
      Ref<GameObject>* icon;
      Ref<Slider>* bar;
    } rows[] = {{&g->stageSpeed, &g->priceSpeed, &g->speedIcon, &g->maxSpeedFilter},
                {&g->stageAcc, &g->priceAcc, &g->accIcon, &g->accFilter},
                {&g->stageHandling, &g->priceHandling, &g->handlingIcon, &g->handlingFilter},
                {&g->stageBraking, &g->priceBraking, &g->brakingIcon, &g->brakingFilter},
                {&g->stageNitro, &g->priceNitro, &g->nitroIcon, &g->nitroFilter}};
    GameObject* enginePanel = Panel(e, "EnginePanel", false);
    int k = 0;
    for (Tuning& row : rows) {
      std::string n = std::to_string(k++);
      *row.stage = e.CreateObject("Stage" + n, enginePanel->transform())->AddComponent<Text>();
      *row.price = e.CreateObject("Price" + n, enginePanel->transform())->AddComponent<Text>();
      *row.icon = e.CreateObject("Icon" + n, enginePanel->transform());
      auto* bar = e.CreateObject("Bar" + n, enginePanel->transform())->AddComponent<Slider>();
      bar->maxValue = 90.0f;
      bar->SetValueWithoutNotify(45.0f);
      *row.bar = bar;
    }
    ui->enginePanel = enginePanel;
    ui->engineHighlight = Panel(e, "EngineH", false);

    GameObject* rims = Panel(e, "RimsPanel", false);
    GameObject* strip = e.CreateObject("WheelsStrip", rims->transform());
    strip->AddComponent<RectTransform>();
    auto* preview = strip->AddComponent<WheelsPreview>();
    preview->wheelSetCount = kWheelSets;
    GameObject* action = e.CreateObject("WheelsActionButton", rims->transform());
    action->AddComponent<RectTransform>();
    auto* actionButton = action->AddComponent<Button>();
    actionButton->interactable = false;
    actionButton->onClick.AddPersistent(strip, "BuyWheel");
    GameObject* caption = e.CreateObject("Caption", action->transform());
    caption->AddComponent<RectTransform>();
    caption->AddComponent<Text>()->text = "PICK A RIM";
    Panel(e, "PriceMarker", false)->transform()->SetParent(action->transform());
    preview->wheelsButton = action;
    ui->rimsPanel = rims;
    ui->rimsHighlight = Panel(e, "RimsH", false);

    GameObject* paint = Panel(e, "PaintPanel", false);
    auto* picker = paint->AddComponent<ColorPicker>();
    picker->colorSetFunctionName = "OnSetColor";
    picker->colorSpace = std::make_shared<Texture>();
    picker->colorSpace->width = 2;
    picker->colorSpace->height = 2;
    // Top row red, green; bottom row blue, white.
    picker->colorSpace->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ui->paintPanel = paint;
    ui->paintHighlight = Panel(e, "ColorH", false);

    GameObject* camera = e.CreateObject("Main Camera");
    auto* animator = camera->AddComponent<Animator>();
    for (const char* trigger : {"ShowRims", "HideRims"}) {
      animator->AddClip({trigger, 0.5f, nullptr, {}});
      animator->BindTrigger(trigger, trigger);
    }
    auto* orbit = camera->AddComponent<CameraRotate>();
    orbit->target = turntable;
    ui->camera = orbit;
    e.CreateObject("EventSystem")->AddComponent<EventSystem>();
  }

  // Seed the store before this call, because the start-up that runs in the step reads it. The
  // references are looked up afterwards, and a second call points them at the newly loaded scene.
  void OpenGarage() {
    LoadNow("Garage");
    Step();
    garage = engine.FindObjectOfType<GarageController>();
    ui = engine.FindObjectOfType<UIController>();
  }
  // Past the first launch, with `money` and cars 1 and 2 for sale.
  void ReturningPlayer(int money) {
    store.SetInt(keys::kFirstTimeInit, 1);
    store.SetInt(keys::kSpecialUpdate0, 1);
    store.SetInt(keys::kMoney, money);
    store.SetInt(keys::WheelSet(0), 1);
    // Stamping the last reward with the engine's current time keeps the daily bonus from being due
    // at start-up.
    store.SetString(keys::kLastRewarded, engine.culture().FormatDateTime(engine.clock().Now()));
    // Here 1 means still for sale and 0 means owned, the reverse of WheelSet, where 1 means owned.
    // Car 0 is left alone.
    for (int id = 1; id < 3; ++id) store.SetInt(keys::BoughtCar(id), 1);
  }
  // Loads a rewarded video so that CanShowRewardAd is true.
  void RewardedReady() {
    // The request is answered over the following steps, not at once. A failed assertion leaves
    // this helper but does not stop the calling test.
    Ads().RequestRewardedAd();
    Step(2);
    ASSERT_TRUE(Ads().CanShowRewardAd());
  }

  GameObject* ShownCar() { return garage->currentCar(); }
  WheelsGarageController* CarWheels() { return ShownCar()->GetComponent<WheelsGarageController>(); }
  // The wheel model fitted on a mount of the shown car ("" when none).
  std::string FittedOn(const char* mount) {
    Transform* m = ShownCar()->transform()->Find(std::string("Wheel Models/") + mount);
    for (Transform* child : m->children())
      if (child->gameObject()->alive()) return child->gameObject()->name;
    return "";
  }
  Color BodyColor() {
    return ShownCar()->transform()->Find("Shell/Body")->gameObject()->GetComponent<ObjectColor>()->material->color();
  }

  FakeGameServices services;
  // Both references are empty until OpenGarage has run, so the helpers that use them must not be
  // called earlier.
  Ref<GarageController> garage;
  Ref<UIController> ui;
};

}  // namespace pl::testing
