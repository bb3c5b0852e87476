#include "content/maps/MapHud.h"

#include <memory>
#include <string>

#include "content/common/UiKit.h"
#include "content/maps/MapData.h"
#include "content/maps/MapIcons.h"
#include "content/maps/MapUi.h"
#include "content/tracks/MapVehicleReadout.h"
#include "content/tracks/TrackUi.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/DrivingButton.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/MapPanning.h"
#include "platform/vehicle/SteeringWheelControl.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/CarRecovery.h"
#include "racing/GameUISingle.h"
#include "racing/SpawnSinglePlayer.h"

namespace pl {
namespace {

// An orthographic camera turned 90 degrees about x, so it looks straight down. The caller sets the
// orthographic size, and the position where it is fixed.
Camera* MapCamera(Engine& e, const char* name, std::shared_ptr<Texture> target, Color background) {
  GameObject* go = e.CreateObject(name);
  auto* camera = go->AddComponent<Camera>();
  camera->orthographic = true;
  // Where nothing is drawn, as beyond the ground's edge, the texture shows the background colour
  // instead of the sky.
  camera->clearToSky = false;
  camera->backgroundColor = background;
  // The big map camera hangs 400 m over the ground (150 for the plane plus 250), so the far plane
  // must lie well beyond that.
  camera->farClipPlane = 1000.0f;
  camera->targetTexture = std::move(target);
  go->transform()->SetLocalEulerAngles({90, 0, 0});
  return camera;
}

// Shows a camera's texture stretched over the parent. It takes no pointer hits, so the picture
// cannot swallow presses meant for what lies around or behind it.
RawImage* View(Engine& e, const char* name, Transform* parent, std::shared_ptr<Texture> texture) {
  GameObject* go = UiKit::AddStretched(e, name, parent);
  auto* view = go->AddComponent<RawImage>();
  view->texture = std::move(texture);
  view->raycastTarget = false;
  return view;
}

// The driving button sits on the same object as its face, so moving or hiding the face takes the
// control with it.
DrivingButton* Pedal(Engine& e, const char* name, Transform* parent, Vec2 anchor, Vec2 at, Vec2 size,
                     UiIcons::Glyph glyph) {
  Image* face = UiKit::AddControlFace(e, name, parent, anchor, at, size, glyph, MapUi::kPedalColor);
  return face->gameObject()->AddComponent<DrivingButton>();
}

// The scene buttons act on the spawner's object and the steering buttons on the one holding
// DrivingControls. Without a spawner the target is null, and ButtonTo then leaves GARAGE and
// RESTART visible but unbound.
GameObject* PlayerPanel(Engine& e, Transform* canvas, SpawnSinglePlayer* spawner, GameObject* hud,
                        GameObject* controls) {
  GameObject* panel = UiKit::AddBox(e, "PlayerControl", canvas, UiKit::kTopLeft, {162, -172}, {300, 340});
  Transform* t = panel->transform();
  GameObject* scene = spawner ? spawner->gameObject() : nullptr;
  MapUi::ButtonTo(e, "GarageButton", t, UiKit::kTopLeft, {80, -30}, {150, 52}, "GARAGE", scene, "load_scene", "Garage");
  MapUi::ButtonTo(e, "RestartButton", t, UiKit::kTopLeft, {230, -30}, {140, 52}, "RESTART", scene, "RestartScene");
  // The steering mode travels as text: 0 for buttons, 1 for tilt, 2 for the wheel. The numbers
  // have to agree with what SetSteeringMode expects.
  MapUi::ButtonTo(e, "SteerButtonsButton", t, UiKit::kTopLeft, {55, -92}, {100, 44}, "BUTTONS", controls,
                  "SetSteeringMode", "0");
  MapUi::ButtonTo(e, "SteerTiltButton", t, UiKit::kTopLeft, {155, -92}, {90, 44}, "TILT", controls, "SetSteeringMode",
                  "1");
  MapUi::ButtonTo(e, "SteerWheelButton", t, UiKit::kTopLeft, {250, -92}, {90, 44}, "WHEEL", controls, "SetSteeringMode",
                  "2");
  MapUi::ToggleTo(e, "GraphicsToggle", t, UiKit::kTopLeft, {110, -145}, "HIGH GRAPHICS", hud, "ToggleGraphics");
  return panel;
}

}  // namespace

// DrivingControls is added first and then receives a pointer to each widget as it is made. A new
// control has to be stored in its field here, or the component has no link to it.
GameObject* MapHud::DrivingPanel(Engine& e, Transform* canvas) {
  GameObject* panel = UiKit::AddStretched(e, "VehicleControl", canvas);
  auto* controls = panel->AddComponent<DrivingControls>();
  Transform* t = panel->transform();
  using G = UiIcons::Glyph;
  const Vec2 left = UiKit::kBottomLeft, right = UiKit::kBottomRight;
  controls->leftButton = Pedal(e, "LeftButton", t, left, {95, 105}, {130, 130}, G::ArrowLeft);
  controls->rightButton = Pedal(e, "RightButton", t, left, {245, 105}, {130, 130}, G::ArrowRight);
  controls->brakeButton = Pedal(e, "BrakeButton", t, right, {-270, 95}, {130, 110}, G::Brake);
  controls->gasButton = Pedal(e, "GasButton", t, right, {-110, 115}, {130, 170}, G::Gas);
  controls->handbrakeButton = Pedal(e, "HandbrakeButton", t, right, {-270, 215}, {130, 90}, G::Handbrake);
  controls->boostButton = Pedal(e, "BoostButton", t, right, {-110, 270}, {130, 90}, G::Nitro);
  // The wheel is placed midway between the two arrow buttons (x 170 between 95 and 245) and
  // overlaps both, as they are different ways to steer from the same corner.
  Image* wheel =
      UiKit::AddImage(e, "SteeringWheel", t, UiKit::kBottomLeft, {170, 150}, {230, 230}, MapUi::kPedalColor, 115.0f);
  UiKit::AddIcon(e, "Icon", wheel->transform(), UiKit::kCenter, Vec2(0.0f), {200, 200}, G::SteeringWheel,
                 {1, 1, 1, 0.9f});
  controls->steeringWheel = wheel->gameObject()->AddComponent<SteeringWheelControl>();
  return panel;
}

// The MAP button is a child of the frame, so it hides and shows together with the mini map. Its
// offset of -30 from the frame's bottom hangs it at the lower edge.
Image* MapHud::MiniMap(Engine& e, Transform* canvas, std::shared_ptr<Texture> texture, GameObject* hud) {
  Image* miniFrame = UiKit::AddMiniMap(e, canvas, UiKit::kTopRight, {-140, -140}, 250.0f, std::move(texture));
  MapUi::ButtonTo(e, "MapButton", miniFrame->transform(), UiKit::kBottom, {0, -30}, {120, 44}, "MAP", hud, "ShowBigMap",
                  "true");
  return miniFrame;
}

GameObject* MapHud::BigMap(Engine& e, Transform* canvas, std::shared_ptr<Texture> texture, GameObject* hud) {
  GameObject* bigMap = UiKit::AddStretched(e, "BigMap", canvas);
  // An opaque black backing keeps the driving view from showing through around the map.
  bigMap->AddComponent<Image>()->color = {0, 0, 0, 1};
  View(e, "BigMapView", bigMap->transform(), texture);
  MapUi::ButtonTo(e, "CloseMapButton", bigMap->transform(), UiKit::kTopRight, {-90, -45}, {150, 56}, "CLOSE", hud,
                  "ShowBigMap", "false");
  // The zoom steps follow the negative size of the big map: +100 takes -500 towards zero, to -400,
  // which covers less ground and so brings the map closer.
  MapUi::ButtonTo(e, "ZoomInButton", bigMap->transform(), UiKit::kBottomRight, {-60, 140}, {70, 64}, "+", hud,
                  "MapSize", "100");
  MapUi::ButtonTo(e, "ZoomOutButton", bigMap->transform(), UiKit::kBottomRight, {-60, 60}, {70, 64}, "-", hud,
                  "MapSize", "-100");
  bigMap->SetActive(false);
  return bigMap;
}

MapHudParts MapHud::Build(Engine& e, const MapData& map, GameObject* chaseCamera, SpawnSinglePlayer* spawner) {
  MapHudParts parts;
  parts.mapPlaneHeight = kMapPlaneHeight;

  auto miniTexture = UiKit::RenderTarget("MiniMap", 512, 512);
  auto bigTexture = UiKit::RenderTarget("BigMap", 1280, 720);
  Color mapBackground{map.groundColor.r * 0.6f, map.groundColor.g * 0.6f, map.groundColor.b * 0.6f, 1};
  Camera* mini = MapCamera(e, "MiniMapCamera", miniTexture, mapBackground);
  mini->orthographicSize = map.miniMapSize;
  Camera* big = MapCamera(e, "BigMapCamera", bigTexture, mapBackground);
  big->orthographicSize = map.bigMapSize;
  big->transform()->localPosition = {map.bigMapCenter.x, kMapPlaneHeight + 250.0f, map.bigMapCenter.y};

  GameObject* plane = e.CreateObject("MapPlane");
  plane->transform()->localPosition = {0, kMapPlaneHeight, 0};
  auto* panning = plane->AddComponent<MapPanning>();
  panning->mapCamera = big;
  panning->SetEnabled(false);

  GameObject* canvas = UiKit::AddCanvas(e, "DrivingCanvas");
  Transform* c = canvas->transform();
  GameObject* hudObject = e.CreateObject("GameUISingle");
  auto* hud = hudObject->AddComponent<GameUISingle>();
  parts.hud = hud;

  UiKit::AddLabel(e, "MapTitle", c, UiKit::kTop, {0, -30}, {500, 44}, map.title, 28);

  UiKit::Tachometer tach = UiKit::AddTachometer(e, c);
  hud->vehicleUI.speedText = tach.speed;
  hud->vehicleUI.gearText = tach.gear;
  hud->vehicleUI.barShiftGUI = tach.shiftBar;
  hud->vehicleUI.tachometerNeedle = tach.needle;

  Image* miniFrame = MiniMap(e, c, miniTexture, hudObject);
  GameObject* bigMap = BigMap(e, c, bigTexture, hudObject);

  GameObject* vehicleControl = DrivingPanel(e, c);
  GameObject* playerControl = PlayerPanel(e, c, spawner, hudObject, vehicleControl);

  hud->panels = {tach.panel->gameObject(), miniFrame->gameObject(), bigMap, vehicleControl, playerControl};
  hud->mapUI.playerIcon = Prefab{MapIcons::kPlayerIcon};
  hud->mapUI.miniMapView = mini;
  hud->mapUI.bigMapView = big;
  hud->mapUI.mapPlane = plane->transform();
  if (chaseCamera) hud->chaseCamera = chaseCamera->GetComponent<Camera>();

  MapVehicleReadout::AddTrafficKit(e, hud, spawner);
  TrackUi::AddPause(e, c, UiKit::kTop, {300, -44}, true, map.title);
  CarRecovery* recovery = TrackUi::AddRecovery(e, c, UiKit::kTopRight, {-140, -350});
  recovery->home = {map.spawnAt.x, 0.0f, map.spawnAt.y};
  recovery->homeHeading = map.spawnHeading;

  GameObject* dialogCanvas = UiKit::AddCanvas(e, "DialogCanvas", 5);
  Image* panel = UiKit::AddImage(e, "RacePanel", dialogCanvas->transform(), UiKit::kCenter, {0, 20}, {560, 300},
                                 UiKit::kPanelColor);
  Transform* pt = panel->transform();
  parts.racePanel = panel->gameObject();
  parts.raceTitle = UiKit::AddLabel(e, "RaceTitle", pt, UiKit::kTop, {0, -45}, {520, 50}, "", 34);
  parts.raceTitle->bold = true;
  parts.raceTitle->color = UiKit::kAccentColor;
  parts.raceDescription = UiKit::AddLabel(e, "RaceDescription", pt, UiKit::kCenter, {0, 10}, {500, 110}, "", 20);
  parts.race = MapUi::ButtonTo(e, "RaceButton", pt, UiKit::kBottom, {-110, 55}, {190, 64}, "RACE");
  parts.cancel = MapUi::ButtonTo(e, "CancelButton", pt, UiKit::kBottom, {110, 55}, {190, 64}, "CANCEL");
  parts.race->GetComponent<Image>()->color = {0.85f, 0.5f, 0.05f, 1};
  parts.racePanel->SetActive(false);

  UiKit::AddEventSystem(e);
  return parts;
}

}  // namespace pl
