#include "content/online/OnlineMapScene.h"

#include <memory>
#include <string>

#include "content/common/UiKit.h"
#include "content/maps/MapHud.h"
#include "content/maps/MapUi.h"
#include "content/online/NetworkedVehicles.h"
#include "content/online/OnlineVehicleReadout.h"
#include "content/online/OnlineWorld.h"
#include "content/tracks/TrackUi.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/NetMessage.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/MapPanning.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/GameUI.h"
#include "racing/online/OnlineNames.h"
#include "racing/online/OnlineRoomManager.h"
#include "racing/online/OnlineSpawner.h"

namespace pl {
namespace {

constexpr float kMapPlaneHeight = MapHud::kMapPlaneHeight;
constexpr Color kMapBackground{0.2f, 0.24f, 0.22f, 1};

// Makes a camera turned 90 degrees about x, so that it looks straight down, and has it draw into
// `target`. Build passes the same texture to the HUD, which is how the map view reaches the
// canvas. Only the rotation is set here; the position is left to the caller or to other
// components.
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

// Over everything until the player has a name: the connection's status, the name input with
// its DRIVE button once there is a room, and GARAGE and RETRY, so that no state of the
// connection keeps the player here.
void NameOverlay(Engine& e, OnlineRoomManager* manager, GameObject* drivingCanvas) {
  GameObject* managerObject = manager->gameObject();
  GameObject* canvas = UiKit::AddCanvas(e, "NameCanvas", 5);
  GameObject* overlay = UiKit::AddStretched(e, online::kOverlayPanelName, canvas->transform());
  overlay->AddComponent<Image>()->color = {0.02f, 0.02f, 0.03f, 0.6f};
  Image* card = UiKit::AddImage(e, "NameCard", overlay->transform(), UiKit::kCenter, {0, 20}, {600, 360},
                                {UiKit::kPanelColor.r, UiKit::kPanelColor.g, UiKit::kPanelColor.b, 1.0f});
  Transform* t = card->transform();
  Text* title = UiKit::AddLabel(e, "NameTitle", t, UiKit::kTop, {0, -40}, {540, 44}, "ONLINE FREE ROAM", 30);
  title->bold = true;
  title->color = UiKit::kAccentColor;
  // Shown with the name field, which appears once there is a room.
  manager->nameHint = UiKit::AddLabel(e, "NameHint", t, UiKit::kTop, {0, -84}, {540, 30},
                                      "The other players see your car by this name", 18)
                          ->gameObject();
  manager->statusText = UiKit::AddLabel(e, "OnlineStatus", t, UiKit::kTop, {0, -134}, {540, 62}, "", 17);

  Image* field =
      UiKit::AddImage(e, "PlayerName", t, UiKit::kCenter, {-60, -20}, {330, 54}, {0.93f, 0.94f, 0.96f, 1}, 10.0f);
  auto* input = field->gameObject()->AddComponent<InputField>();
  input->targetGraphic = field;
  input->characterLimit = static_cast<int>(NetLimits::kMaxNameLength);
  input->onEndEdit.AddPersistent(managerObject, "SetPlayerName");
  Text* placeholder =
      UiKit::AddLabel(e, "Placeholder", field->transform(), UiKit::kCenter, {0, 0}, {300, 40}, "Your name", 22);
  placeholder->color = {0.45f, 0.46f, 0.5f, 1};
  Button* ok = MapUi::ButtonTo(e, "PlayerNameOk", t, UiKit::kCenter, {175, -20}, {120, 54}, "DRIVE", managerObject,
                               "ConfirmPlayerName");
  MapUi::ButtonTo(e, "NameGarageButton", t, UiKit::kBottom, {-205, 45}, {150, 52}, "GARAGE", drivingCanvas,
                  "load_scene", "Garage");
  Button* retry =
      MapUi::ButtonTo(e, "RetryButton", t, UiKit::kBottom, {-40, 45}, {140, 52}, "RETRY", managerObject, "Retry");
  // With no server: host rooms in this game, or join one of the games heard hosting nearby.
  Button* host = MapUi::ButtonTo(e, "LanHostButton", t, UiKit::kBottom, {165, 45}, {250, 52}, "HOST ON THIS NETWORK",
                                 managerObject, "HostOnThisNetwork");
  manager->hostButton = host->gameObject();
  host->gameObject()->SetActive(false);
  for (int i = 0; i < 2; ++i) {
    Button* join = MapUi::ButtonTo(e, "LanGame" + std::to_string(i), t, UiKit::kCenter, {0, -10.0f - 56.0f * i},
                                   {440, 46}, "JOIN", managerObject, "JoinLanGame", std::to_string(i));
    manager->lanGameButtons[i] = join->gameObject();
    manager->lanGameLabels[i] = join->gameObject()->GetComponentInChildren<Text>();
    join->gameObject()->SetActive(false);
  }
  // A friend's room code: join that room instead of the one drawn.
  Image* codeField =
      UiKit::AddImage(e, "FriendCode", t, UiKit::kCenter, {-60, -82}, {330, 46}, {0.93f, 0.94f, 0.96f, 1}, 10.0f);
  auto* codeInput = codeField->gameObject()->AddComponent<InputField>();
  codeInput->targetGraphic = codeField;
  codeInput->characterLimit = static_cast<int>(NetLimits::kMaxRoomNameLength);
  Text* codeHint = UiKit::AddLabel(e, "Placeholder", codeField->transform(), UiKit::kCenter, {0, 0}, {300, 36},
                                   "A friend's room code", 20);
  codeHint->color = {0.45f, 0.46f, 0.5f, 1};
  Button* codeJoin = MapUi::ButtonTo(e, "FriendCodeButton", t, UiKit::kCenter, {175, -82}, {120, 46}, "JOIN",
                                     managerObject, "JoinFriendCode");
  manager->friendCode = codeInput;
  manager->friendCodeButton = codeJoin->gameObject();
  manager->playerName = input;
  manager->nameOkButton = ok->gameObject();
  manager->retryButton = retry->gameObject();
}

}  // namespace

void OnlineMapScene::Build(Engine& e) {
  NetworkedVehicles::EnsurePlayerIcon(e);
  NetworkedVehicles::RegisterTwins(e);
  std::vector<Transform*> points = OnlineWorld::Build(e);
  ChaseCamera* chase = ChaseCamera::Create(e);
  // Until the player has a car, the camera looks down the street at the first spawn point from
  // behind and above it, not along the ground from the world's origin.
  if (!points.empty()) {
    Transform* spawn = points.front();
    Transform* view = chase->transform();
    view->localPosition = spawn->position() - spawn->forward() * 14.0f + Vec3(0, 7.0f, 0);
    view->LookAt(spawn->position() + spawn->forward() * 10.0f);
  }

  auto miniTexture = UiKit::RenderTarget("MiniMap", 512, 512);
  auto bigTexture = UiKit::RenderTarget("BigMap", 1280, 720);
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
  GameObject* canvas = UiKit::AddCanvas(e, online::kDrivingCanvas);
  Transform* c = canvas->transform();
  auto* hud = canvas->AddComponent<GameUI>();
  auto* spawner = canvas->AddComponent<OnlineSpawner>();
  spawner->selectableVehicles = NetworkedVehicles::Templates(e);
  spawner->spawnPoint = points.front();
  for (Transform* p : points) spawner->spawnPoints.emplace_back(p);

  Text* title = UiKit::AddLabel(e, "MapTitle", c, UiKit::kTop, {0, -30}, {500, 44}, "ONLINE", 28);
  title->bold = true;
  UiKit::AddLabel(e, "Connection", c, UiKit::kTopLeft, {160, -30}, {300, 30}, "", 18);
  UiKit::AddLabel(e, "Number_Of_Players", c, UiKit::kTopLeft, {160, -60}, {300, 30}, "", 18);
  UiKit::AddLabel(e, "Ping_Text", c, UiKit::kTopLeft, {160, -90}, {300, 30}, "", 18);
  UiKit::AddLabel(e, "Room_Code", c, UiKit::kTopLeft, {160, -120}, {300, 30}, "", 18);

  UiKit::Tachometer tach = UiKit::AddTachometer(e, c);
  hud->vehicleUI.speedText = tach.speed;
  hud->vehicleUI.gearText = tach.gear;
  hud->vehicleUI.barShiftGUI = tach.shiftBar;
  hud->vehicleUI.tachometerNeedle = tach.needle;

  Image* miniFrame = MapHud::MiniMap(e, c, miniTexture, canvas);

  // Under the big map, which covers it. The room service carries no chat messages yet; the panel holds the place where they will show.
  Image* chat = UiKit::AddImage(e, "Chat", c, UiKit::kBottomLeft, {170, 330}, {300, 70}, UiKit::kPanelColor, 10.0f);
  UiKit::AddLabel(e, "ChatTitle", chat->transform(), UiKit::kCenter, Vec2(0.0f), {280, 60}, "CHAT", 18);

  GameObject* bigMap = MapHud::BigMap(e, c, bigTexture, canvas);

  GameObject* vehicleControl = MapHud::DrivingPanel(e, c);
  GameObject* playerControl = UiKit::AddBox(e, "PlayerControl", c, UiKit::kTopLeft, {150, -200}, {300, 120});
  Transform* pc = playerControl->transform();
  MapUi::ButtonTo(e, "GarageButton", pc, UiKit::kTopLeft, {80, -30}, {150, 52}, "GARAGE", canvas, "load_scene",
                  "Garage");
  MapUi::ButtonTo(e, "RestartButton", pc, UiKit::kTopLeft, {230, -30}, {140, 52}, "RESTART", canvas, "RestartScene");
  Button* respawn =
      MapUi::ButtonTo(e, "RespawnButton", pc, UiKit::kTopLeft, {80, -90}, {150, 52}, "RESPAWN", canvas, "Spawn");

  hud->panels = {tach.panel->gameObject(), miniFrame->gameObject(), bigMap, vehicleControl, playerControl};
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

  // Online the world goes on under the pause panel.
  TrackUi::AddPause(e, c, UiKit::kTop, {300, -44}, false, "ONLINE");

  GameObject* roomObject = e.CreateObject("OnlineRoomManager");
  auto* room = roomObject->AddComponent<OnlineRoomManager>();
  NameOverlay(e, room, canvas);
  room->startButton = respawn->gameObject();
  room->chat = chat->gameObject();

  UiKit::AddEventSystem(e);
}

}  // namespace pl
