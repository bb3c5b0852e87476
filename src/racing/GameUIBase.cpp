#include "racing/GameUIBase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/MapPanning.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleManager.h"

namespace pl {
namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

// An icon is drawn by the mesh renderers of its object and children.
void PaintIcon(GameObject* icon, Color color) {
  for (MeshRenderer* r : icon->GetComponentsInChildren<MeshRenderer>(true))
    for (Material* m : r->materials()) m->SetColor(color);
}

// Whole part of a read-out value, kept inside the int range.
long long Truncated(float value) {
  // Converting NaN, infinity or a value too big for the integer type is undefined, so the first
  // two become 0 and the rest is held within 1e15.
  if (!std::isfinite(value)) return 0;
  return static_cast<long long>(std::clamp(std::trunc(value), -1e15f, 1e15f));
}

void SetActive(const Ref<GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

void GameUIBase::Awake() {
  // Made on Awake so that every behaviour's Start in the scene finds the copy by its name.
  // A HUD without an icon template (a race) shows its player at the mini map's centre.
  if (mapUI.playerIcon.name.empty()) return;
  instPlayerIcon = engine().Instantiate(mapUI.playerIcon, Vec3(0.0f), Quat(1, 0, 0, 0));
  if (instPlayerIcon) PaintIcon(instPlayerIcon.get(), kWhite);
}

void GameUIBase::Start() {
  // The big map camera's home position. ShowBigMap returns the camera to it on opening and on
  // closing, which undoes any move made in between.
  if (mapUI.bigMapView) curPosBigMap = mapUI.bigMapView->transform()->position();
  GameObject* chase = engine().Find(ChaseCamera::kObjectName);
  player = chase ? chase->transform() : nullptr;
  camera = player;
  RequestBanner();
}

void GameUIBase::Update() {
  if (!panels.bigMap || !panels.bigMap->activeSelf()) {
    ShowMiniMapUI();
  } else if (Camera* big = mapUI.bigMapView.get()) {
    // MapSize adds to the size without a limit; the range is enforced here, on the next frame with
    // the big map open.
    big->orthographicSize = std::clamp(big->orthographicSize, kBigMapMinSize, kBigMapMaxSize);
  }
}

float GameUIBase::MapPlaneHeight() const { return mapUI.mapPlane ? mapUI.mapPlane->position().y : 0.0f; }

namespace {
// A mini-map marker's pose as the frame left it, worked out when it is read: turned to the
// heading of `heading` (a car's or a camera's rotation) and `turn` degrees more, face up, at `at`.
template <bool kTurned>
struct MarkerPlace {
  Quat heading;
  float turn;
  Vec3 at;
  Transform::ParentPose parent;
  void operator()(Transform& t) const {
    float y = QuatToEuler(heading).y;
    if constexpr (kTurned) y += turn;
    t.localRotation = parent.LocalRotation(EulerToQuat({90.0f, y, 0.0f}));
    t.localPosition = parent.LocalPoint(at);
  }
};

// The arrow at the mini-map's centre turns by the car's heading against the map's.
struct ArrowTurn {
  Quat car, map;
  void operator()(Transform& t) const {
    // A turn to the right is clockwise on the screen, a negative turn about the screen's z.
    t.localRotation = EulerToQuat({0.0f, 0.0f, -DeltaAngle(QuatToEuler(map).y, QuatToEuler(car).y)});
  }
};
}  // namespace

void GameUIBase::ShowMiniMapUI() {
  if (!player) return;
  // The chase camera trails the car by several metres: the map is centred on the car itself.
  Transform* car = player.get();
  if (auto* chase = player->gameObject()->GetComponent<ChaseCamera>(); chase && chase->playerCar)
    car = chase->playerCar->transform();
  Vec3 at = car->position();
  // Nothing but the mini-map's picture reads these: they are placed when read or drawn.
  Quat carRotation = car->rotation();
  if (instPlayerIcon) {
    Transform* icon = instPlayerIcon->transform();
    icon->PoseLater(MarkerPlace<false>{carRotation, 0.0f, {at.x, MapPlaneHeight() + 5.0f, at.z}, icon->KeptParent()});
  }
  if (mapUI.miniMapView && mapUI.mapPlane && camera) {
    Quat mapRotation = camera->rotation();
    Transform* view = mapUI.miniMapView->transform();
    view->PoseLater(MarkerPlace<true>{mapRotation, 180.0f, {at.x, MapPlaneHeight() + 10.0f, at.z}, view->KeptParent()});
    if (Transform* arrow = mapUI.playerArrow.get()) arrow->PoseLater(ArrowTurn{carRotation, mapRotation});
  }
}

void GameUIBase::ShowBigMap(bool active) {
  // The order matters to derived HUDs: this hook runs before any panel changes, AfterMapPanels
  // once the two map panels have switched but before the control panels do.
  SwitchForBigMap(active);
  if (mapUI.bigMapView) mapUI.bigMapView->transform()->SetPosition(curPosBigMap);
  if (mapUI.mapPlane)
    if (auto* panning = mapUI.mapPlane->gameObject()->GetComponent<MapPanning>()) panning->SetEnabled(active);
  SetActive(panels.bigMap, active);
  SetActive(panels.miniMap, !active);
  AfterMapPanels(active);
  SetActive(panels.playerControl, !active);
  SetActive(panels.vehicleControl, !active);
}

void GameUIBase::MapSize(float value) {
  if (mapUI.bigMapView) mapUI.bigMapView->orthographicSize += value;
}

void GameUIBase::SetMarker(Transform* trans, const std::string& name) {
  if (!trans) return;
  Engine& e = engine();
  std::string markerName = name + "marker";
  if (GameObject* found = e.Find(markerName)) {
    playerMarker = found;
    Vec3 at = trans->position();
    found->transform()->SetRotation(EulerToQuat({90.0f, trans->eulerAngles().y, 0.0f}));
    found->transform()->SetPosition({at.x, MapPlaneHeight() + 5.0f, at.z});
    return;
  }
  GameObject* marker = e.Instantiate(mapUI.playerIcon, Vec3(0.0f), Quat(1, 0, 0, 0));
  playerMarker = marker;
  if (!marker) return;
  marker->name = markerName;
  PaintIcon(marker, kRed);
}

void GameUIBase::DeleteMarker(const std::string& name) {
  GameObject* found = engine().Find(name + "marker");
  playerMarker = found;
  if (found) engine().Destroy(found);
}

void GameUIBase::ShowVehicleUI() {
  VehicleManager* manager = VehicleManager::Find(engine());
  TrafficVehicle* vehicle = manager ? manager->FollowedVehicle() : nullptr;
  followedVehicle = vehicle;
  if (!vehicle) return;
  if (panels.tachometer && !panels.tachometer->activeSelf()) panels.tachometer->SetActive(true);

  shownGear = vehicle->currentGear();
  float speed = vehicle->speed();
  if (vehicleUI.speedText) vehicleUI.speedText->text = std::to_string(Truncated(speed));

  Color color = kWhite;
  std::string gear = "N";
  if (vehicle->automaticGear()) {
    if (shownGear >= 1 && speed > 1.0f) {
      color = kGreen;
      gear = std::to_string(shownGear);
    } else if (speed > 1.0f) {
      color = kRed;
      gear = "R";
    }
  } else if (!vehicle->neutralGear()) {
    if (vehicle->currentGear() != 0) {
      color = kGreen;
      gear = std::to_string(shownGear);
    } else {
      color = kRed;
      gear = "R";
    }
  }
  if (vehicleUI.gearText) {
    vehicleUI.gearText->color = color;
    vehicleUI.gearText->text = gear;
  }

  // The dial's ticks run from idle (135 degrees left of straight up) to the limiter (90 right).
  thisAngle = 225.0f * vehicle->revShare() - 135.0f;
  if (vehicleUI.tachometerNeedle) {
    Transform* needle = vehicleUI.tachometerNeedle->transform();
    struct NeedleTurn {
      float angle;
      Transform::ParentPose parent;
      void operator()(Transform& t) const { t.localRotation = parent.LocalRotation(EulerToQuat({0.0f, 0.0f, -angle})); }
    };
    needle->PoseLater(NeedleTurn{thisAngle, needle->KeptParent()});
  }
  if (vehicleUI.barShiftGUI) vehicleUI.barShiftGUI->transform()->localScale = {vehicle->shiftPower() / 100.0f, 1.0f, 1.0f};
}

void GameUIBase::ToggleGraphics(bool toggle) {
  Application& app = engine().app();
  // The flag picks a direction, not a state, so two calls with true ask for two increases.
  if (toggle) app.IncreaseLevel();
  else app.DecreaseLevel();
}

}  // namespace pl
