#include "content/tracks/RaceHud.h"

#include "content/common/UiKit.h"
#include "content/tracks/MapVehicleReadout.h"
#include "content/tracks/TrackLayout.h"
#include "content/tracks/TrackUi.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/CarRecovery.h"
#include "racing/GameUISingle.h"
#include "racing/SpawnSinglePlayer.h"

namespace pl {
namespace {

// The mini map's camera flies this high and sees this many metres either side of the car.
constexpr float kMapPlaneHeight = 150.0f;
// Used as the orthographic size, half the view's extent: the square 512 pixel texture covers 220
// metres, about 2.3 pixels a metre.
constexpr float kMiniMapHalfWidth = 110.0f;

}  // namespace

void RaceHud::Build(Engine& e, Transform* canvas, SpawnSinglePlayer* spawner, const TrackLayout& track) {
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
  // The map is centred on the car, so the player is always the arrow at its centre; the arrow
  // turns by the car's heading against the map's.
  Text* arrow =
      UiKit::AddLabel(e, "MiniMapPlayer", miniMap->transform(), UiKit::kCenter, Vec2(0.0f), {30, 30}, "\xE2\x96\xB2", 24);
  arrow->color = UiKit::kAccentColor;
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
  hud->mapUI.playerArrow = arrow->transform();
  if (ChaseCamera* chase = ChaseCamera::Find(e)) hud->chaseCamera = chase->GetComponent<Camera>();

  MapVehicleReadout::AddTrafficKit(e, hud, spawner);

  TrackUi::AddPause(e, canvas, UiKit::kTopRight, {-50, -50}, true, track.title);
  CarRecovery* recovery = TrackUi::AddRecovery(e, canvas, UiKit::kTopLeft, {86, -400});
  recovery->road = RoadLine(track.SmoothLine(8), track.closed);
  // Beyond the land there is nothing to drive on.
  Vec2 lo(1e9f), hi(-1e9f);
  for (Vec3 p : track.centerline) lo = glm::min(lo, Vec2(p.x, p.z)), hi = glm::max(hi, Vec2(p.x, p.z));
  float reach = track.terrain.margin + track.roadWidth;
  recovery->areaMin = lo - Vec2(reach);
  recovery->areaMax = hi + Vec2(reach);
  if (!track.grid.empty()) {
    recovery->home = track.grid[0].position;
    recovery->homeHeading = track.grid[0].heading;
  }
}

}  // namespace pl
