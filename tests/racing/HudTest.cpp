#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <cstdlib>
#include <memory>
#include <string>

#include "ads/AdsManager.h"
#include "ads/AdsSettings.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/MapPanning.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleBuilder.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "platform/vehicle/VehicleSetup.h"
#include "racing/GameUI.h"
#include "racing/GameUISingle.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// The source tree, for the shipped data: CTest sets it, a direct run falls back to the build's.
std::string SourceTree() {
  const char* dir = std::getenv("PITLANE_SOURCE_DIR");
  return dir ? dir : PITLANE_SOURCE_DIR_BUILT;
}

// Worked out once while the program starts, before any test runs, so a test cannot redirect it by
// changing the environment.
const std::string kData = SourceTree() + "/data";

// The first base of the fixture, so it outlives the engine that holds a plain pointer to the
// network.
struct AdNetwork {
  ads::TestAdNetwork network;
};

// The object must carry a MeshRenderer; there is no check for null here, which is why tests assert
// that the icon exists first.
Color IconColor(GameObject* icon) { return icon->GetComponent<MeshRenderer>()->material()->color(); }

// 1 when two rotations are the same turn.
float Same(Quat a, Quat b) { return std::abs(glm::dot(a, b)); }

// A map HUD as the maps build it: panels, the two map cameras over a map plane at height 2
// that can pan the big map, the chase camera, and the "PlayerIcon" template.
class Hud : public AdNetwork, public SceneFixture {
 protected:
  Hud() {
    // The template is mid grey, so a white player icon or a red marker must have been coloured by
    // the HUD.
    engine.RegisterPrefab("PlayerIcon", [](Engine& e) {
      GameObject* icon = e.CreateObject("PlayerIcon");
      auto* r = icon->AddComponent<MeshRenderer>();
      r->sharedMaterials = {std::make_shared<Material>("Icon", Color{0.5f, 0.5f, 0.5f, 1})};
      return icon;
    });
    chase = ChaseCamera::Create(engine)->gameObject();
    GameObject* mini = engine.CreateObject("MiniMapCamera");
    miniView = mini->AddComponent<Camera>();
    GameObject* big = engine.CreateObject("BigMapCamera");
    // A starting point away from the origin, so returning to it cannot be confused with a camera
    // reset to zero.
    big->transform()->localPosition = {50, 400, 50};
    bigView = big->AddComponent<Camera>();
    bigView->orthographic = true;
    // The big map works with negative sizes: zooming out makes the value more negative, and the
    // range tested below runs from -1200 to -200.
    bigView->orthographicSize = -600;
    plane = engine.CreateObject("MapPlane");
    plane->transform()->localPosition = {0, 2, 0};
    panning = plane->AddComponent<MapPanning>();
    panning->mapCamera = bigView;
    // Panning and the big map panel start switched off, as they are while the mini map shows, so a
    // test can see ShowBigMap turn them on.
    panning->SetEnabled(false);
    for (const char* name : {"Tachometer", "MiniMap", "BigMap", "VehicleControl", "PlayerControl"})
      panel[name] = engine.CreateObject(name);
    panel["BigMap"]->SetActive(false);
  }

  // Built as a scene builder builds it: Awake waits until the fields are set.
  template <typename T>
  T* MakeHud(std::function<void(T*)> tweak = {}) {
    // Everything up to EndBatch() happens before the HUD wakes. The tweak runs last, so it can
    // replace or clear any reference set here and the HUD starts with the altered set.
    engine.BeginBatch();
    T* hud = engine.CreateObject("HUD")->template AddComponent<T>();
    hud->panels = {panel["Tachometer"], panel["MiniMap"], panel["BigMap"], panel["VehicleControl"], panel["PlayerControl"]};
    hud->mapUI.miniMapView = miniView;
    hud->mapUI.bigMapView = bigView;
    hud->mapUI.mapPlane = plane->transform();
    // Decided at compile time, because the networked HUD is not given a chase camera; an ordinary
    // if would need the field in both types.
    if constexpr (std::is_same_v<T, GameUISingle>) hud->chaseCamera = chase->GetComponent<Camera>();
    if (tweak) tweak(hud);
    engine.EndBatch();
    return hud;
  }

  // Has to run before a HUD or an ads manager is made, so that the settings and the network are
  // there when the banner is requested.
  void UseAdNetwork() {
    engine.resources().Add<AdsSettings>(
        "Ads", "AdSettings", std::make_shared<AdsSettings>(AdsSettings::Load(kData + "/AdSettings.json")));
    network.SetImmediate(true);
    engine.SetService<ads::AdsSdk>(&network);
  }

  // Whether a panel of the HUD is on screen.
  bool PanelShown(const char* name) { return panel[name]->activeInHierarchy(); }

  GameObject* chase = nullptr;
  Camera* miniView = nullptr;
  Camera* bigView = nullptr;
  GameObject* plane = nullptr;
  MapPanning* panning = nullptr;
  std::map<std::string, GameObject*> panel;
};

TEST_F(Hud, TheWhitePlayerIconAndTheMiniMapCameraFollowTheChaseCamera) {
  GameUISingle* hud = MakeHud<GameUISingle>();
  Step();
  GameObject* icon = engine.Find("PlayerIcon(Clone)");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(hud->instPlayerIcon.get(), icon);
  EXPECT_EQ(IconColor(icon), (Color{1, 1, 1, 1}));

  // Pitch and yaw are both set so the checks can tell them apart: the icon and the map camera take
  // over the yaw but not the 12 degrees of pitch.
  chase->transform()->localPosition = {10, 4, -20};
  chase->transform()->SetLocalEulerAngles({12, 30, 0});
  Step();
  Transform* view = miniView->transform();
  // Position along the ground comes from the chase camera, height from the map plane: 2 + 5 = 7
  // for the icon and 2 + 10 = 12 for the camera, whatever the chase camera's own height of 4.
  EXPECT_NEAR(glm::distance(icon->transform()->position(), Vec3(10, 7, -20)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(view->position(), Vec3(10, 12, -20)), 0.0f, 1e-4f);
  EXPECT_NEAR(Same(icon->transform()->rotation(), EulerToQuat({90, 30, 0})), 1.0f, 1e-5f);
  // The map camera looks down with its yaw turned half a circle from the chase camera, 30 + 180 =
  // 210 degrees.
  EXPECT_NEAR(Same(view->rotation(), EulerToQuat({90, 210, 0})), 1.0f, 1e-5f);
  EXPECT_NEAR(view->forward().y, -1.0f, 1e-5f);  // straight down
}

TEST_F(Hud, TheSingleHudToleratesAMissingIconTemplateAndMapReferences) {
  GameUISingle* hud = MakeHud<GameUISingle>([](GameUISingle* h) {
    // No prefab is registered under this name, so no icon can be created. With the map plane gone
    // as well, the mini map camera is left where it was made, at the origin.
    h->mapUI.playerIcon = Prefab{"NoSuchIcon"};
    h->mapUI.mapPlane = nullptr;
  });
  Step(3);
  EXPECT_FALSE(hud->instPlayerIcon);
  EXPECT_EQ(miniView->transform()->position(), Vec3(0.0f));
}

TEST_F(Hud, TheBigMapSwitchesPanelsAndCamerasAndAlwaysOpensAtItsStartingPosition) {
  GameUISingle* hud = MakeHud<GameUISingle>();
  Step();
  Camera* chaseCam = chase->GetComponent<Camera>();
  hud->ShowBigMap(true);
  EXPECT_FALSE(chaseCam->enabled);
  EXPECT_TRUE(panning->enabled());
  EXPECT_TRUE(PanelShown("BigMap"));
  EXPECT_FALSE(PanelShown("MiniMap"));
  EXPECT_FALSE(PanelShown("VehicleControl"));
  EXPECT_FALSE(PanelShown("PlayerControl"));
  EXPECT_TRUE(PanelShown("Tachometer"));  // the single-player HUD leaves it alone

  Vec3 iconBefore = hud->instPlayerIcon->transform()->position();
  chase->transform()->localPosition = {80, 3, 80};
  bigView->transform()->localPosition = {-300, 400, 120};  // panned
  Step();
  EXPECT_EQ(hud->instPlayerIcon->transform()->position(), iconBefore);  // no mini-map update

  hud->ShowBigMap(false);
  EXPECT_TRUE(chaseCam->enabled);
  EXPECT_FALSE(panning->enabled());
  EXPECT_FALSE(PanelShown("BigMap"));
  EXPECT_TRUE(PanelShown("MiniMap"));
  EXPECT_TRUE(PanelShown("VehicleControl"));
  EXPECT_TRUE(PanelShown("PlayerControl"));
  bigView->transform()->localPosition = {999, 400, 999};
  hud->ShowBigMap(true);
  EXPECT_EQ(bigView->transform()->position(), Vec3(50, 400, 50));
}

TEST_F(Hud, TheNetworkedHudHidesTheTachometerBehindTheBigMapAndKeepsTheChaseCamera) {
  GameUI* hud = MakeHud<GameUI>();
  Step();
  panel["PlayerControl"] = nullptr;
  hud->panels.playerControl = nullptr;  // an absent panel is skipped
  hud->ShowBigMap(true);
  EXPECT_FALSE(PanelShown("Tachometer"));
  EXPECT_TRUE(chase->GetComponent<Camera>()->enabled);
  hud->ShowBigMap(false);
  EXPECT_TRUE(PanelShown("Tachometer"));
  EXPECT_TRUE(PanelShown("VehicleControl"));
}

// With the big map open the size ends between -1200 and -200: -600 + 500 = -100 is pulled back to
// -200, and -1100 - 300 = -1400 to -1200. With it closed the same sums stand as they are.
TEST_F(Hud, ZoomIsPulledBackIntoRangeOnlyWhileTheBigMapShows) {
  struct Case {
    float start, step;
    bool bigMap;
    float expected;
  };
  GameUISingle* hud = MakeHud<GameUISingle>();
  Step();
  for (Case c : {Case{-600, -100, true, -700}, Case{-600, 500, true, -200}, Case{-1100, -300, true, -1200},
                 Case{-600, 500, false, -100}, Case{-1100, -300, false, -1400}}) {
    hud->ShowBigMap(c.bigMap);
    // Set after ShowBigMap and before MapSize, so each case starts from its own size whatever the
    // one before left behind.
    bigView->orthographicSize = c.start;
    hud->MapSize(c.step);
    Step();
    EXPECT_FLOAT_EQ(bigView->orthographicSize, c.expected) << c.start << " + " << c.step << " big map " << c.bigMap;
  }
}

TEST_F(Hud, AMarkerIsCreatedRedAtTheOriginThenPlacedAndDeletedByName) {
  GameUI* hud = MakeHud<GameUI>();
  Step();
  GameObject* car = engine.CreateObject("OtherCar");
  car->transform()->localPosition = {40, 1, -15};
  car->transform()->SetLocalEulerAngles({0, 250, 0});
  hud->SetMarker(car->transform(), "Ann");
  GameObject* marker = engine.Find("Annmarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(hud->playerMarker.get(), marker);
  EXPECT_EQ(IconColor(marker), (Color{1, 0, 0, 1}));
  EXPECT_EQ(marker->transform()->position(), Vec3(0.0f));

  hud->SetMarker(car->transform(), "Ann");
  int markers = 0;
  for (GameObject* go : engine.AllObjects()) markers += go->name == "Annmarker";
  EXPECT_EQ(markers, 1);
  EXPECT_NEAR(glm::distance(marker->transform()->position(), Vec3(40, 7, -15)), 0.0f, 1e-4f);
  EXPECT_NEAR(Same(marker->transform()->rotation(), EulerToQuat({90, 250, 0})), 1.0f, 1e-5f);

  hud->DeleteMarker("Bob");  // no such marker
  EXPECT_FALSE(hud->playerMarker);
  hud->DeleteMarker("Ann");
  Step();
  EXPECT_EQ(engine.Find("Annmarker"), nullptr);
}

// Down once and up twice ends one above the start. The starting level needs a neighbour on each
// side, otherwise a step would have nowhere to go.
TEST_F(Hud, GraphicsToggleStepsTheQualityLevel) {
  GameUISingle* hud = MakeHud<GameUISingle>();
  int level = engine.app().qualityLevel();
  hud->ToggleGraphics(false);
  EXPECT_EQ(engine.app().qualityLevel(), level - 1);
  hud->ToggleGraphics(true);
  hud->ToggleGraphics(true);
  EXPECT_EQ(engine.app().qualityLevel(), level + 1);
}

TEST_F(Hud, TheSingleHudAsksForTheBannerOnlyFromAnExistingAdsManager) {
  UseAdNetwork();
  MakeHud<GameUISingle>();
  Step(3);
  EXPECT_EQ(engine.FindObjectOfType<AdsManager>(), nullptr);

  AdsManager* ads = AdsManager::Instance();
  // A second HUD is made now that the manager exists; the first one started without it and did not
  // create one.
  MakeHud<GameUISingle>();
  Step(3);
  EXPECT_TRUE(ads->IsBannerShowing());
}

TEST_F(Hud, TheNetworkedHudAlwaysAsksForTheBanner) {
  UseAdNetwork();
  MakeHud<GameUI>();
  Step(3);
  // The test never asks for the manager itself, so finding one shows that the networked HUD
  // created it.
  AdsManager* ads = engine.FindObjectOfType<AdsManager>();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->IsBannerShowing());
}

// The read-out of a real car followed by the traffic kit's camera.
class VehicleReadout : public Hud {
 protected:
  // Builds the car, its traffic component and the manager that follows it, then the HUD. The
  // read-out widgets are assigned after the HUD has woken, which is in time because the tests call
  // ShowVehicleUI() later.
  VehicleReadout() {
    PhysicsWorld::Install(engine);
    engine.CreateObject("Ground")->AddComponent<PlaneCollider>();
    auto setup = VehicleSetup::LoadFile(kData + "/vehicle/default_setup.json");
    // A fatal assertion cannot be used in a constructor, so a failed load is recorded here and a
    // default setup lets construction go on.
    EXPECT_TRUE(setup.has_value());
    car = VehicleBuilder::Build(engine, "Car", setup.value_or(VehicleSetup{}), {0, 0.3f, 0});
    // The tests write the pedal, gear and direction fields of the car themselves.
    car->externalController = true;
    vehicle = car->gameObject()->AddComponent<TrafficVehicle>();
    auto* manager = engine.CreateObject("VehicleManager")->AddComponent<VehicleManager>();
    manager->vehicleCamera = engine.CreateObject("VehicleCamera")->AddComponent<VehicleCamera>();
    manager->Follow(vehicle);

    hud = MakeHud<GameUISingle>();
    GameObject* tach = panel["Tachometer"];
    hud->vehicleUI.speedText = engine.CreateObject("Speed", tach->transform())->AddComponent<Text>();
    hud->vehicleUI.gearText = engine.CreateObject("Gear", tach->transform())->AddComponent<Text>();
    hud->vehicleUI.tachometerNeedle = engine.CreateObject("Needle", tach->transform())->AddComponent<Image>();
    hud->vehicleUI.barShiftGUI = engine.CreateObject("ShiftBar", tach->transform())->AddComponent<Image>();
    // Hidden again so that a test can see ShowVehicleUI() switch it on when a vehicle is followed.
    tach->SetActive(false);
  }

  // One fixed time step per frame, so the count measures how long the car has been simulated.
  void FixedSteps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
  }

  CarController* car = nullptr;
  TrafficVehicle* vehicle = nullptr;
  GameUISingle* hud = nullptr;
};

TEST_F(VehicleReadout, SpeedNeedleAndShiftBarShowTheFollowedCar) {
  FixedSteps(50);
  car->gasInput = 1;
  FixedSteps(150);
  ASSERT_GT(vehicle->speed(), 10.0f);
  hud->ShowVehicleUI();
  EXPECT_TRUE(panel["Tachometer"]->activeSelf());
  EXPECT_EQ(hud->followedVehicle.get(), vehicle);
  EXPECT_EQ(hud->vehicleUI.speedText->text, std::to_string(static_cast<int>(vehicle->speed())));
  // The dial runs from idle at its first tick to the limiter at its last, so the shift point
  // is on the scale.
  const VehicleSetup& s = car->setup;
  float angle = -135.0f + 225.0f * (vehicle->motorRPM() - s.minEngineRPM) / (s.maxEngineRPM - s.minEngineRPM);
  EXPECT_NEAR(hud->thisAngle, angle, 1e-3f);
  EXPECT_LT(-135.0f + 225.0f * (s.shiftUpRPM - s.minEngineRPM) / (s.maxEngineRPM - s.minEngineRPM), 90.0f);
  EXPECT_NEAR(Same(hud->vehicleUI.tachometerNeedle->transform()->rotation(), EulerToQuat({0, 0, -angle})), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(hud->vehicleUI.barShiftGUI->transform()->localScale.x, vehicle->shiftPower() / 100);
}

TEST_F(VehicleReadout, TheGearLabelFollowsTheGearboxRules) {
  // What moving says appears in failure messages and nowhere else; the car's real speed comes from
  // the steps run before each group of cases.
  struct Case {
    bool moving, manual, reverse, changing;
    int gear;
    const char* text;
    Color color;
  };
  const Color white{1, 1, 1, 1}, green{0, 1, 0, 1}, red{1, 0, 0, 1};
  // Writes the gearbox state and reads the label without a frame in between, so the car's own
  // update cannot change the gear first.
  auto check = [&](const Case& c) {
    car->semiAutomaticGear = c.manual;
    car->direction = c.reverse ? -1 : 1;
    car->changingGear = c.changing;
    car->currentGear = c.gear;
    hud->ShowVehicleUI();
    EXPECT_EQ(hud->vehicleUI.gearText->text, c.text) << (c.moving ? "moving" : "standing") << ", gear " << c.gear;
    EXPECT_EQ(hud->vehicleUI.gearText->color, c.color) << (c.moving ? "moving" : "standing") << ", gear " << c.gear;
  };
  FixedSteps(50);
  // The label treats a car at 1 or slower as standing, so both groups assert which side of that
  // they are on. Standing, an automatic shows N whatever its gear, while a manual shows its gear
  // unless it is between two.
  ASSERT_LE(vehicle->speed(), 1.0f);
  for (const Case& c : {
           Case{false, false, false, false, 2, "N", white},  // automatic, not moving
           Case{false, false, true, false, 0, "N", white},
           Case{false, true, false, true, 2, "N", white},  // manual between gears
           Case{false, true, false, false, 2, "3", green},
           Case{false, true, true, false, 0, "R", red},
       })
    check(c);
  // The last case left the car in manual reverse. These lines put it back into forward automatic,
  // so the throttle moves it ahead.
  car->semiAutomaticGear = false;
  car->changingGear = false;
  car->direction = 1;
  car->currentGear = 0;
  car->gasInput = 1;
  FixedSteps(100);
  ASSERT_GT(vehicle->speed(), 1.0f);
  // Gears count from 0, so the label is one higher: gear 1 reads "2" and gear 0 reads "1", unless
  // the direction is reverse, which reads "R".
  for (const Case& c : {
           Case{true, false, false, false, 1, "2", green},
           Case{true, false, true, false, 0, "R", red},
           Case{true, true, false, false, 0, "1", green},
       })
    check(c);
}

TEST_F(VehicleReadout, WithoutAFollowedVehicleNothingChanges) {
  VehicleManager::Find(engine)->Follow(nullptr);
  hud->ShowVehicleUI();
  EXPECT_FALSE(panel["Tachometer"]->activeSelf());
  // The angle keeps the value it started with, showing that the read-out returned before computing
  // anything.
  EXPECT_FLOAT_EQ(hud->thisAngle, -150.0f);
}

}  // namespace
}  // namespace pl::testing
