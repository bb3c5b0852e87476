#include "content/online/OnlineMapScene.h"

#include <memory>
#include <string>

#include "content/online/NetworkedVehicles.h"
#include "content/online/OnlineUi.h"
#include "content/online/OnlineVehicleReadout.h"
#include "content/online/OnlineWorld.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/NetMessage.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/DrivingButton.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/MapPanning.h"
#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/GameUI.h"
#include "racing/online/OnlineNames.h"
#include "racing/online/OnlineRoomManager.h"
#include "racing/online/OnlineSpawner.h"

namespace pl {
namespace {

using U = OnlineUi;

// The map plane sits this high over the ground, so the chase camera never sees the icons.
constexpr float kMapPlaneHeight = 150.0f;
constexpr Color kMapBackground{0.2f, 0.24f, 0.22f, 1};

std::shared_ptr<Texture> RenderTarget(const char* name, int width, int height) {
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = width;
  texture->height = height;
  texture->renderTarget = true;
  return texture;
}

Camera* MapCamera(Engine& e, const char* name, std::shared_ptr<Texture> target, float size) {
  GameObject* go = e.CreateObject(name);
  auto* camera = go->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = size;
  camera->clearToSky = false;
  camera->backgroundColor = kMapBackground;
  camera->targetTexture = std::move(target);
  go->transform()->SetLocalEulerAngles({90, 0, 0});
  return camera;
}

DrivingButton* Pedal(Engine& e, const char* name, Transform* parent, Vec2 at, Vec2 size, const char* caption) {
  Image* face = U::Panel(e, name, parent, U::kBottomLeft, at, size, U::kPedalColor, 16.0f);
  U::Label(e, "Text", face->transform(), U::kCenter, Vec2(0.0f), size, caption, 20);
  return face->gameObject()->AddComponent<DrivingButton>();
}

GameObject* DrivingPanel(Engine& e, Transform* canvas) {
  GameObject* panel = U::Stretched(e, "VehicleControl", canvas);
  auto* controls = panel->AddComponent<DrivingControls>();
  Transform* t = panel->transform();
  controls->leftButton = Pedal(e, "LeftButton", t, {95, 105}, {130, 130}, "<");
  controls->rightButton = Pedal(e, "RightButton", t, {245, 105}, {130, 130}, ">");
  controls->brakeButton = Pedal(e, "BrakeButton", t, {1010, 95}, {130, 110}, "BRAKE");
  controls->gasButton = Pedal(e, "GasButton", t, {1170, 115}, {130, 170}, "GAS");
  controls->handbrakeButton = Pedal(e, "HandbrakeButton", t, {1010, 215}, {130, 80}, "HAND");
  controls->boostButton = Pedal(e, "BoostButton", t, {1170, 270}, {130, 80}, "NITRO");
  Image* wheel = U::Panel(e, "SteeringWheel", t, U::kBottomLeft, {170, 150}, {230, 230}, U::kPedalColor, 115.0f);
  U::Label(e, "Text", wheel->transform(), U::kCenter, Vec2(0.0f), {230, 230}, "WHEEL", 20);
  controls->steeringWheel = wheel->gameObject()->AddComponent<SteeringWheelControl>();
  return panel;
}

// The name entry over everything until the player has a name: the input, its OK button.
InputField* NameOverlay(Engine& e, GameObject* manager) {
  GameObject* canvas = U::Canvas(e, "NameCanvas", 5);
  GameObject* overlay = U::Stretched(e, online::kOverlayPanelName, canvas->transform());
  overlay->AddComponent<Image>()->color = {0, 0, 0, 0.55f};
  Image* card = U::Panel(e, "NameCard", overlay->transform(), U::kCenter, {0, 40}, {560, 260}, U::kPanelColor);
  Transform* t = card->transform();
  Text* title = U::Label(e, "NameTitle", t, U::kTop, {0, -40}, {500, 44}, "ONLINE FREE ROAM", 30);
  title->bold = true;
  title->color = U::kAccentColor;
  U::Label(e, "NameHint", t, U::kTop, {0, -84}, {500, 30}, "The other players see your car by this name", 18);

  Image* field = U::Panel(e, "PlayerName", t, U::kCenter, {-60, -20}, {330, 54}, {0.93f, 0.94f, 0.96f, 1}, 10.0f);
  auto* input = field->gameObject()->AddComponent<InputField>();
  input->targetGraphic = field;
  input->characterLimit = static_cast<int>(NetLimits::kMaxNameLength);
  input->onEndEdit.AddPersistent(manager, "SetPlayerName");
  Text* placeholder = U::Label(e, "Placeholder", field->transform(), U::kCenter, {0, 0}, {300, 40}, "Your name", 22);
  placeholder->color = {0.45f, 0.46f, 0.5f, 1};
  U::ButtonTo(e, "PlayerNameOk", t, U::kCenter, {175, -20}, {120, 54}, "DRIVE", manager, "ConfirmPlayerName");
  return input;
}

}  // namespace

void OnlineMapScene::Build(Engine& e) {
  NetworkedVehicles::EnsurePlayerIcon(e);
  NetworkedVehicles::RegisterTwins(e);
  std::vector<Transform*> points = OnlineWorld::Build(e);
  ChaseCamera::Create(e);

  auto miniTexture = RenderTarget("MiniMap", 512, 512);
  auto bigTexture = RenderTarget("BigMap", 1280, 720);
  Camera* mini = MapCamera(e, "MiniMapCamera", miniTexture, 60.0f);
  Camera* big = MapCamera(e, "BigMapCamera", bigTexture, -200.0f);
  big->transform()->localPosition = {0, kMapPlaneHeight + 250.0f, 0};
  GameObject* plane = e.CreateObject("MapPlane");
  plane->transform()->localPosition = {0, kMapPlaneHeight, 0};
  auto* panning = plane->AddComponent<MapPanning>();
  panning->mapCamera = big;
  panning->SetEnabled(false);

  // The driving canvas carries the spawner and the HUD: the room manager and every car's
  // synchronisation find them on it by its name.
  GameObject* canvas = U::Canvas(e, online::kDrivingCanvas);
  Transform* c = canvas->transform();
  auto* hud = canvas->AddComponent<GameUI>();
  auto* spawner = canvas->AddComponent<OnlineSpawner>();
  spawner->selectableVehicles = NetworkedVehicles::Templates(e);
  spawner->spawnPoint = points.front();
  for (Transform* p : points) spawner->spawnPoints.emplace_back(p);

  Text* title = U::Label(e, "MapTitle", c, U::kTop, {0, -30}, {500, 44}, "ONLINE", 28);
  title->bold = true;
  U::Label(e, "Connection", c, U::kTopLeft, {160, -30}, {300, 30}, "", 18);
  U::Label(e, "Number_Of_Players", c, U::kTopLeft, {160, -60}, {300, 30}, "", 18);
  U::Label(e, "Ping_Text", c, U::kTopLeft, {160, -90}, {300, 30}, "", 18);

  Image* tach = U::Panel(e, "Tachometer", c, U::kBottom, {0, 70}, {330, 116}, U::kPanelColor);
  Transform* tt = tach->transform();
  hud->vehicleUI.speedText = U::Label(e, "SpeedText", tt, U::kTopLeft, {95, -42}, {150, 60}, "0", 46);
  U::Label(e, "SpeedUnit", tt, U::kTopLeft, {95, -86}, {150, 26}, "KM/H", 16);
  hud->vehicleUI.gearText = U::Label(e, "GearText", tt, U::kTopRight, {-70, -48}, {90, 70}, "N", 48);
  Image* shift = U::Panel(e, "ShiftBar", tt, U::kBottom, {-150, 12}, {300, 10}, U::kAccentColor, 4.0f);
  shift->GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};
  shift->transform()->localScale = {0.0f, 1.0f, 1.0f};
  hud->vehicleUI.barShiftGUI = shift;
  hud->vehicleUI.tachometerNeedle =
      U::Panel(e, "TachometerNeedle", tt, U::kTopRight, {-140, -58}, {4, 44}, U::kAccentColor, 2.0f);

  Image* miniFrame = U::Panel(e, "MiniMap", c, U::kTopRight, {-140, -140}, {250, 250}, U::kPanelColor, 8.0f);
  GameObject* miniView = U::Box(e, "MiniMapView", miniFrame->transform(), U::kCenter, Vec2(0.0f), {236, 236});
  auto* miniImage = miniView->AddComponent<RawImage>();
  miniImage->texture = miniTexture;
  miniImage->raycastTarget = false;
  // The mini map's camera looks down heading backwards; turned half round it reads heading up.
  miniImage->uvRect = {1, 1, -1, -1};
  U::ButtonTo(e, "MapButton", miniFrame->transform(), U::kBottom, {0, -30}, {120, 44}, "MAP", canvas, "ShowBigMap",
              "true");

  // Under the big map, which covers it. The room service carries no chat messages yet; the panel holds the place where they will show.
  Image* chat = U::Panel(e, "Chat", c, U::kBottomLeft, {170, 330}, {300, 70}, U::kPanelColor, 10.0f);
  U::Label(e, "ChatTitle", chat->transform(), U::kCenter, Vec2(0.0f), {280, 60}, "CHAT", 18);

  GameObject* bigMap = U::Stretched(e, "BigMap", c);
  bigMap->AddComponent<Image>()->color = {0, 0, 0, 1};
  GameObject* bigView = U::Stretched(e, "BigMapView", bigMap->transform());
  auto* bigImage = bigView->AddComponent<RawImage>();
  bigImage->texture = bigTexture;
  bigImage->raycastTarget = false;
  U::ButtonTo(e, "CloseMapButton", bigMap->transform(), U::kTopRight, {-90, -45}, {150, 56}, "CLOSE", canvas,
              "ShowBigMap", "false");
  U::ButtonTo(e, "ZoomInButton", bigMap->transform(), U::kBottomRight, {-60, 140}, {70, 64}, "+", canvas, "MapSize", "100");
  U::ButtonTo(e, "ZoomOutButton", bigMap->transform(), U::kBottomRight, {-60, 60}, {70, 64}, "-", canvas, "MapSize",
              "-100");
  bigMap->SetActive(false);

  GameObject* vehicleControl = DrivingPanel(e, c);
  GameObject* playerControl = U::Box(e, "PlayerControl", c, U::kTopLeft, {150, -200}, {300, 120});
  Transform* pc = playerControl->transform();
  U::ButtonTo(e, "GarageButton", pc, U::kTopLeft, {80, -30}, {150, 52}, "GARAGE", canvas, "load_scene", "Garage");
  U::ButtonTo(e, "RestartButton", pc, U::kTopLeft, {230, -30}, {140, 52}, "RESTART", canvas, "RestartScene");
  Button* respawn =
      U::ButtonTo(e, "RespawnButton", pc, U::kTopLeft, {80, -90}, {150, 52}, "RESPAWN", canvas, "Spawn");

  hud->panels = {tach->gameObject(), miniFrame->gameObject(), bigMap, vehicleControl, playerControl};
  hud->mapUI.playerIcon = Prefab{"PlayerIcon"};
  hud->mapUI.miniMapView = mini;
  hud->mapUI.bigMapView = big;
  hud->mapUI.mapPlane = plane->transform();

  GameObject* kit = e.CreateObject("VehicleManager");
  auto* manager = kit->AddComponent<VehicleManager>();
  manager->vehicleCamera = e.CreateObject("TrafficCamera", kit->transform())->AddComponent<VehicleCamera>();
  auto* readout = kit->AddComponent<OnlineVehicleReadout>();
  readout->hud = hud;
  readout->spawner = spawner;
  readout->manager = manager;

  GameObject* roomObject = e.CreateObject("OnlineRoomManager");
  auto* room = roomObject->AddComponent<OnlineRoomManager>();
  room->playerName = NameOverlay(e, roomObject);
  room->startButton = respawn->gameObject();
  room->chat = chat->gameObject();

  e.CreateObject("EventSystem")->AddComponent<EventSystem>();
}

}  // namespace pl
