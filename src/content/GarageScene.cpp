#include "content/GarageScene.h"

#include <memory>

#include "car/OdometerLabel.h"
#include "content/common/Catalogue.h"
#include "content/Content.h"
#include "content/GarageDialogs.h"
#include "content/GaragePanels.h"
#include "content/GarageSceneParts.h"
#include "content/common/UiKit.h"
#include "garage/CameraRotate.h"
#include "garage/GarageController.h"
#include "garage/SteeringSelection.h"
#include "garage/UIController.h"
#include "garage/UnlockCarPopupOpener.h"
#include "garage/UnlockFreeCar.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/DrivingControls.h"
#include "garage/MoneySystemGarage.h"
#include "shell/ShellScenes.h"

#include "content/models/GarageEnvironment.h"

namespace pl {
namespace {

using P = GarageSceneParts;

// The part of the room that the rest of the scene needs: where the cars stand, and how the camera
// starts and clears.
struct Room {
  Transform* turntable = nullptr;
  Vec3 cameraPosition{0.0f, 1.6f, -6.2f};
  Vec3 cameraTarget{0.0f, 0.7f, 0.0f};
  bool clearToSky = true;
  Color background{0.19f, 0.3f, 0.47f, 1.0f};
};


Room BuildRoom(Engine& e) {
  GarageParts parts = GarageEnvironment::Build(e);
  // The values are matched to Room's fields by position. The camera's position and target have the
  // same type, so swapping them would still compile and turn the view round.
  return {parts.turntable, parts.cameraPosition, parts.cameraTarget, parts.clearToSky, parts.background};
}


// The camera pose for a view, and the rims panel's view of the front wheel: lower, closer and
// aimed under the wheel so that it shows above the panel.
struct Pose {
  Vec3 position;
  Quat rotation;
};

// As Transform::LookAt: +z at the target, +y as near up as it goes.
Pose LookFrom(Vec3 position, Vec3 target) {
  // Builds three perpendicular axes and uses them as the columns of a rotation. Looking from (0,
  // 0, -1) at the origin gives dir (0, 0, 1), right (1, 0, 0) and up (0, 1, 0), which is no
  // rotation at all. The two points must differ and must not lie on one vertical line, or a zero
  // vector would be normalized.
  Vec3 dir = glm::normalize(target - position);
  Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), dir));
  Vec3 up = glm::cross(dir, right);
  return {position, glm::quat_cast(glm::mat3(right, up, dir))};
}

AnimationClip CameraMove(const std::string& name, Pose to) {
  // Each move starts from wherever the camera is, so a quick open and close never jumps.
  auto from = std::make_shared<Pose>();
  // The start pose lives in shared storage because it must last from one sample to the next, and
  // copies of the clip's function must see the same one.
  AnimationClip clip;
  clip.name = name;
  clip.length = 0.6f;
  clip.sample = [from, to](GameObject& camera, float t) {
    Transform* tr = camera.transform();
    // The start is taken from the camera at t = 0, so each run has to begin with a sample there;
    // otherwise the move would blend from the pose of an earlier run.
    if (t <= 0.0f) *from = {tr->localPosition, tr->localRotation};
    // Smoothstep: it leaves and arrives at zero speed. t = 0.25 gives 0.0625 * 2.5 = 0.156, t =
    // 0.5 gives 0.5 and t = 1 gives 1, the exact target pose.
    float s = t * t * (3.0f - 2.0f * t);
    tr->localPosition = glm::mix(from->position, to.position, s);
    tr->localRotation = SlerpQuat(from->rotation, to.rotation, s);
  };
  return clip;
}

CameraRotate* BuildCamera(Engine& e, const Room& room) {
  GameObject* camera = e.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  auto* lens = camera->AddComponent<Camera>();
  lens->clearToSky = room.clearToSky;
  lens->backgroundColor = room.background;
  Pose overview = LookFrom(room.cameraPosition, room.cameraTarget);
  camera->transform()->localPosition = overview.position;
  camera->transform()->localRotation = overview.rotation;

  Vec3 toCamera = room.cameraPosition - room.cameraTarget;
  Vec3 flat = glm::normalize(Vec3(toCamera.x, 0.0f, toCamera.z));
  // Far enough back that the roof stays under the top bar, aimed low so the car sits in the
  // band between the bar and the rims panel.
  Vec3 wheelTarget = room.cameraTarget + flat * 1.0f + Vec3(0.0f, -0.95f, 0.0f);
  Vec3 wheelPosition = wheelTarget + flat * 4.4f + Vec3(0.0f, 1.0f, 0.0f);
  auto* animator = camera->AddComponent<Animator>();
  animator->AddClip(CameraMove("ToWheels", LookFrom(wheelPosition, wheelTarget)));
  animator->AddClip(CameraMove("ToOverview", overview));
  animator->BindTrigger("ShowRims", "ToWheels");
  animator->BindTrigger("HideRims", "ToOverview");

  auto* orbit = camera->AddComponent<CameraRotate>();
  orbit->target = room.turntable ? room.turntable->gameObject() : nullptr;
  return orbit;
}

// The screens fill the canvas and lie on one another, so just the one to be seen starts active.
GameObject* Screen(Engine& e, const char* name, Transform* canvas, bool shown) {
  GameObject* screen = e.CreateObject(name, canvas);
  screen->AddComponent<RectTransform>()->Stretch();
  screen->SetActive(shown);
  return screen;
}

// UiKit's button with a font size of its own, set on the caption, which has to be the button's
// first child.
Button* TextButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& label, GameObject* target, const std::string& op, int fontSize = 24,
                   std::optional<std::string> arg = std::nullopt) {
  Button* button = UiKit::AddButton(e, name, parent, anchor, position, size, label, target, op, std::move(arg));
  button->transform()->GetChild(0)->gameObject()->GetComponent<Text>()->fontSize = fontSize;
  return button;
}

void BuildTopBar(P& p) {
  Engine& e = p.e;
  GameObject* holder =
      UiKit::AddPanel(e, "MoneyHolder", p.canvas, UiKit::kTopLeft, {170, -50}, {300, 64}, UiKit::kPanelColor);
  UiKit::AddLabel(e, "MoneyIcon", holder->transform(), UiKit::kLeft, {34, 0}, {48, 48}, "$", 34)->color =
      UiKit::kAccentColor;
  p.moneyLabel = UiKit::AddLabel(e, "Money", holder->transform(), UiKit::kCenter, {10, 0}, {200, 56}, "0", 32);
  auto* wallet = p.moneyLabel->gameObject()->AddComponent<MoneySystemGarage>();
  wallet->screens = p.ui;
  p.garage->garageWallet = wallet;
  Button* shop =
      TextButton(e, "ShopButton", p.canvas, UiKit::kTopLeft, {360, -50}, {64, 64}, "+", p.screensObject, "ShowIAP", 34);
  p.ui->theMoneyHolder = holder;
  p.ui->moneyButton = shop->gameObject();

  TextButton(e, "DailyButton", p.canvas, UiKit::kTopRight, {-395, -50}, {120, 64}, "DAILY", p.screensObject,
             "ShowDaily", 22);
  TextButton(e, "AchievementsButton", p.canvas, UiKit::kTopRight, {-265, -50}, {130, 64}, "AWARDS", p.screensObject,
             "OpenAchievements", 22);
  TextButton(e, "SettingsButton", p.canvas, UiKit::kTopRight, {-137, -50}, {116, 64}, "MENU", p.screensObject,
             "ShowHideSettings", 22);
  Button* exit = TextButton(e, "ExitButton", p.canvas, UiKit::kTopRight, {-44, -50}, {60, 64}, "X", p.screensObject,
                            "ShowExitNotification", 26);
  exit->GetComponent<Image>()->color = {0.45f, 0.1f, 0.1f, 0.95f};
}

void BuildGarageScreen(P& p) {
  Engine& e = p.e;
  Transform* screen = p.garageScreen;
  GameObject* controller = p.controllerObject;
  p.ui->leftArrow = TextButton(e, "LeftArrow", screen, UiKit::kLeft, {70, 40}, {90, 90}, "", controller, "PreviousCar")
                         ->gameObject();
  p.ui->rightArrow =
      TextButton(e, "RightArrow", screen, UiKit::kRight, {-70, 40}, {90, 90}, "", controller, "NextCar")->gameObject();
  for (GameObject* arrow : {p.ui->leftArrow.get(), p.ui->rightArrow.get()})
    UiKit::AddIcon(e, "Icon", arrow->transform(), UiKit::kCenter, Vec2(0.0f), {44, 44},
                   arrow == p.ui->leftArrow.get() ? UiIcons::Glyph::ArrowLeft : UiIcons::Glyph::ArrowRight);

  // The map buttons and the buy panel share the bottom band; the controller shows one of the
  // two, so only an owned car leaves the garage and neither covers the other's buttons.
  Transform* bar = UiKit::AddStretched(e, "CarBar", screen)->transform();
  p.ui->carBar = bar->gameObject();
  GameObject* maps = UiKit::AddBox(e, "Maps", bar, UiKit::kBottom, {0, 64}, {780, 96});
  TextButton(e, "CityMapButton", maps->transform(), UiKit::kLeft, {130, 0}, {240, 84}, "CITY", controller, "load_scene",
             24, "CityMap");
  GameObject* desert = TextButton(e, "DesertMapButton", maps->transform(), UiKit::kCenter, {0, 0}, {240, 84}, "DESERT",
                                  controller, "LoadVideoForMap", 24, "DesertMap")
                           ->gameObject();
  GameObject* lock =
      UiKit::AddPanel(e, "DesertMapLock", desert->transform(), UiKit::kRight, {-34, 0}, {56, 40}, UiKit::kAccentColor);
  UiKit::AddLabel(e, "DesertMapLockText", lock->transform(), UiKit::kCenter, {0, 0}, {56, 40}, "VIDEO", 13)->color =
      P::kDarkInk;
  TextButton(e, "OnlineMapButton", maps->transform(), UiKit::kRight, {-130, 0}, {240, 84}, "ONLINE", controller,
             "load_scene", 24, "OnlineMap");
  p.garage->desertMap = desert;
  p.garage->desertMapLock = lock;
  p.garage->mapsPanel = maps;

  GameObject* plate = UiKit::AddBox(e, "CarNamePlate", bar, UiKit::kBottom, {0, 160}, {600, 70});
  p.garage->carName = UiKit::AddLabel(e, "CarName", plate->transform(), UiKit::kTop, {0, -22}, {600, 44}, "", 36);
  p.garage->carName->bold = true;
  p.garage->carFamily = UiKit::AddLabel(e, "CarFamily", plate->transform(), UiKit::kBottom, {0, 12}, {600, 24}, "", 17);
  p.garage->carFamily->color = UiKit::kAccentColor;
  Text* odometer = UiKit::AddLabel(e, "OdometerText", plate->transform(), UiKit::kTop, {0, 14}, {600, 24}, "", 18);
  odometer->color = P::kMutedInk;
  odometer->gameObject()->AddComponent<OdometerLabel>();

  GameObject* buy = UiKit::AddPanel(e, "BuyPanel", bar, UiKit::kBottom, {0, 64}, {860, 104}, UiKit::kPanelColor);
  Transform* bt = buy->transform();
  UiKit::AddLabel(e, "CarPriceIcon", bt, UiKit::kLeft, {40, 0}, {40, 50}, "$", 34)->color = UiKit::kAccentColor;
  p.garage->carPrice = UiKit::AddLabel(e, "CarPrice", bt, UiKit::kLeft, {140, 0}, {170, 56}, "", 36);
  p.garage->carPrice->bold = true;
  p.garage->carMaxSpeed = UiKit::AddLabel(e, "CarMaxSpeed", bt, UiKit::kCenter, {-110, 0}, {180, 44}, "", 26);
  p.garage->carPower = UiKit::AddLabel(e, "CarWhp", bt, UiKit::kCenter, {60, 0}, {150, 44}, "", 26);
  Button* buyButton = UiKit::AddButton(e, "BuyButton", bt, UiKit::kRight, {-120, 0}, {210, 80}, "BUY", controller, "BuyCar");
  buyButton->GetComponent<Image>()->color = {0.85f, 0.5f, 0.05f, 1};
  p.garage->buyPanel = buy;
}

// Screen 1: which steering the on-screen driving controls use.
void BuildControlsScreen(P& p, GameObject* screen) {
  Engine& e = p.e;
  Transform* t = screen->transform();
  UiKit::AddPanel(e, "ControlsCard", t, UiKit::kCenter, {0, -20}, {980, 460}, UiKit::kPanelColor);
  UiKit::AddLabel(e, "ControlsTitle", t, UiKit::kCenter, {0, 160}, {800, 60}, "STEERING", 38)->bold = true;
  UiKit::AddLabel(e, "ControlsHint", t, UiKit::kCenter, {0, 105}, {860, 40}, "How do you want to steer on the maps?",
                  24)
      ->color = P::kMutedInk;

  // Created outside the canvas, so that hiding this screen does not switch the driving controls
  // off with it.
  GameObject* controlsObject = e.CreateObject("SteeringControls");
  auto* controls = controlsObject->AddComponent<DrivingControls>();
  GameObject* group = UiKit::AddBox(e, "SteeringSelection", t, UiKit::kCenter, {0, -20}, {900, 150});
  auto* selection = group->AddComponent<SteeringSelection>();
  selection->mb = controls;
  const char* names[] = {"SteerButtons", "SteerTilt", "SteerWheel"};
  const char* labels[] = {"TOUCH BUTTONS", "TILT", "STEERING WHEEL"};
  Ref<GameObject>* options[] = {&selection->a, &selection->b, &selection->c};
  // The three arrays run in step, and the index itself is the steering mode, sent as the text "0",
  // "1" or "2". Reordering one array alone would give a button the wrong mode. The buttons stand
  // at -300, 0 and 300 and are 270 wide, which leaves gaps of 30.
  for (int mode = 0; mode < 3; ++mode) {
    Button* option = TextButton(e, names[mode], group->transform(), UiKit::kCenter, {-300.0f + 300.0f * mode, 0},
                                {270, 130}, labels[mode], controlsObject, "SetSteeringMode", 24, std::to_string(mode));
    // One press does two things: the driving controls take the mode, and the selection group is
    // then told that the steering has changed.
    option->onClick.AddPersistent(group, "ChangeSteering");
    *options[mode] = option->gameObject();
  }
  // "0" is the garage screen's position in the UI controller's canvas list.
  TextButton(e, "ControlsBackButton", t, UiKit::kCenter, {0, -185}, {240, 72}, "BACK", p.screensObject, "ShowCanvas",
             24, "0");
}

// Screen 2: about the game and its documents; the top banner shows here instead of the balance.
void BuildAboutScreen(P& p, GameObject* screen) {
  Engine& e = p.e;
  Transform* t = screen->transform();
  UiKit::AddPanel(e, "AboutCard", t, UiKit::kCenter, {0, -40}, {860, 480}, UiKit::kPanelColor);
  UiKit::AddLabel(e, "AboutTitle", t, UiKit::kCenter, {0, 150}, {780, 60}, "PITLANE", 44)->bold = true;
  UiKit::AddLabel(e, "AboutText", t, UiKit::kCenter, {0, 70}, {760, 90},
                  "Buy, tune, paint and fit your cars in the garage, then take them out on the maps.", 24)
      ->color = P::kMutedInk;
  // The links use the same OpenUrl operation as the terms dialog, with the address as its
  // argument; the dialog keeps its own copies, so a change has to be made in both places.
  TextButton(e, "AboutTermsButton", t, UiKit::kCenter, {-170, -40}, {300, 72}, "TERMS OF USE", p.screensObject,
             "OpenUrl", 22, "https://pitlane.example.com/terms");
  TextButton(e, "AboutPrivacyButton", t, UiKit::kCenter, {170, -40}, {300, 72}, "PRIVACY POLICY", p.screensObject,
             "OpenUrl", 22, "https://pitlane.example.com/privacy");
  TextButton(e, "AboutBackButton", t, UiKit::kCenter, {0, -200}, {240, 72}, "BACK", p.screensObject, "ShowCanvas", 24,
             "0");
}

}  // namespace

void GarageScene::Build(Engine& e) {
  Room room = BuildRoom(e);
  CameraRotate* orbit = BuildCamera(e, room);
  GameObject* holder = e.CreateObject("CarsCollectionHolder", room.turntable);

  GarageSceneParts p{e};
  p.controllerObject = e.CreateObject("GarageController");
  p.garage = p.controllerObject->AddComponent<GarageController>();
  p.garage->turntable = holder;
  p.screensObject = e.CreateObject("UIController");
  p.ui = p.screensObject->AddComponent<UIController>();
  p.ui->garageController = p.garage;
  p.ui->camera = orbit;
  p.garage->ui = p.ui;

  GameObject* canvasObject = UiKit::AddCanvas(e, "Canvas");
  p.canvas = canvasObject->transform();
  GameObject* garageScreen = Screen(e, "GarageScreen", p.canvas, true);
  GameObject* controlsScreen = Screen(e, "ControlsScreen", p.canvas, false);
  GameObject* aboutScreen = Screen(e, "AboutScreen", p.canvas, false);
  p.ui->canvas = {garageScreen, controlsScreen, aboutScreen};
  p.garageScreen = garageScreen->transform();

  BuildGarageScreen(p);
  GaragePanels::Build(p);
  BuildControlsScreen(p, controlsScreen);
  BuildAboutScreen(p, aboutScreen);
  BuildTopBar(p);
  GarageDialogs::Build(p);

  // Every return to screen 0 offers a free car when a video is ready.
  auto* offer = garageScreen->AddComponent<UnlockCarPopupOpener>();
  auto catalogue = e.resources().Load<Catalogue>(kCatalogueResource);
  offer->totalCarsNumber = catalogue ? static_cast<int>(catalogue->cars.size()) : 0;
  offer->unlockFreeCarPopup = p.freeCarPopup;

  // The cross-promotion panel goes last, so when a promoted game arrives it covers the garage.
  BuildCrossPromotionPanel(e, p.canvas);

  UiKit::AddEventSystem(e);
}

}  // namespace pl
