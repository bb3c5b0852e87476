#include "content/tracks/RaceHud.h"

#include "content/common/UiKit.h"
#include "content/tracks/MapVehicleReadout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/GameUISingle.h"
#include "racing/SpawnSinglePlayer.h"

namespace pl {
namespace {

// The mini map's camera flies this high and sees this many metres either side of the car.
constexpr float kMapPlaneHeight = 150.0f;
constexpr float kMiniMapHalfWidth = 110.0f;

}  // namespace

void RaceHud::Build(Engine& e, Transform* canvas, SpawnSinglePlayer* spawner) {
  UiKit::Tachometer tach = UiKit::AddTachometer(e, canvas);

  auto texture = UiKit::RenderTarget("MiniMap", 512, 512);
  GameObject* cameraObject = e.CreateObject("MiniMapCamera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = kMiniMapHalfWidth;
  camera->clearToSky = false;
  camera->backgroundColor = {0.1f, 0.11f, 0.13f, 1};
  camera->farClipPlane = 1000.0f;
  camera->targetTexture = texture;
  cameraObject->transform()->SetLocalEulerAngles({90, 0, 0});
  Image* miniMap = UiKit::AddMiniMap(e, canvas, UiKit::kTopLeft, {130, -250}, 220.0f, texture);
  // The map turns with the car, so the player is always the arrow at its centre.
  UiKit::AddLabel(e, "MiniMapPlayer", miniMap->transform(), UiKit::kCenter, Vec2(0.0f), {30, 30}, "\xE2\x96\xB2", 22)
      ->color = UiKit::kAccentColor;
  GameObject* plane = e.CreateObject("MapPlane");
  plane->transform()->localPosition = {0, kMapPlaneHeight, 0};

  auto* hud = e.CreateObject("GameUISingle")->AddComponent<GameUISingle>();
  hud->requestBanner = false;
  hud->vehicleUI.speedText = tach.speed;
  hud->vehicleUI.gearText = tach.gear;
  hud->vehicleUI.barShiftGUI = tach.shiftBar;
  hud->vehicleUI.tachometerNeedle = tach.needle;
  hud->panels.tachometer = tach.panel->gameObject();
  hud->panels.miniMap = miniMap->gameObject();
  hud->mapUI.playerIcon = Prefab{};
  hud->mapUI.miniMapView = camera;
  hud->mapUI.mapPlane = plane->transform();
  if (ChaseCamera* chase = ChaseCamera::Find(e)) hud->chaseCamera = chase->GetComponent<Camera>();

  MapVehicleReadout::AddTrafficKit(e, hud, spawner);
}

}  // namespace pl
