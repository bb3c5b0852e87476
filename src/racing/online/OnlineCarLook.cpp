#include "racing/online/OnlineCarLook.h"

#include "car/PaintInstance.h"
#include "car/TagSearch.h"
#include "car/WheelMapController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/net/NetworkView.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"

namespace pl {

void OnlineCarLook::Awake() {
  view_ = GetComponent<NetworkView>();
  FindPaint();
  SettingsStore& store = Prefs();
  int carId = store.GetInt(keys::kSelectedCarId);
  ownWheelSet = store.GetInt(keys::kSelectedWheelsPrefix + std::to_string(carId));
  ownPaint = SavedProgress(store).PaintOf(carId);
  if (currentPaintMaterial) currentPaintMaterial->SetColor("_Color", ownPaint);

  CarController* car = GetComponent<CarController>();
  if (!car) car = gameObject()->GetComponentInChildren<CarController>(true);
  wheelMounting = car ? car->gameObject()->GetComponent<WheelMapController>() : nullptr;
}

void OnlineCarLook::FindPaint() {
  paintMaterials.clear();
  currentPaintMaterial = nullptr;
  GameObject* bodyObject = FindTagged("ColorBody");
  paintedObject = bodyObject;
  MeshRenderer* renderer = bodyObject ? bodyObject->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;
  std::string wanted;
  currentPaintMaterial = car::PaintInstance(*renderer, paintMaterial, wanted);
  if (wanted.empty()) return;
  paintMaterials = renderer->sharedMaterials;
  if (!currentPaintMaterial)
    Log::Warning(gameObject()->name + ": the body has no \"" + wanted + "\" material; the car is not painted");
}

GameObject* OnlineCarLook::FindTagged(const std::string& tag) {
  return car::TagSearch::FindTagged(*gameObject(), tag, paintedParts);
}

void OnlineCarLook::CollectTagged(Transform* parent, const std::string& tag) {
  if (parent) car::TagSearch::CollectTagged(*parent, tag, paintedParts);
}

void OnlineCarLook::WriteCarState(CarSnapshot& car) {
  car.paint = Vec3(ownPaint.r, ownPaint.g, ownPaint.b);
  car.wheelSet = ownWheelSet;
}

void OnlineCarLook::ReadCarState(const CarSnapshot& car, const NetMessageInfo&) {
  // The paint travels without alpha and arrives opaque.
  receivedPaint = Color(car.paint.x, car.paint.y, car.paint.z, 1.0f);
  receivedWheelSet = car.wheelSet;
  has_state_ = true;
}

void OnlineCarLook::FixedUpdate() {
  NetworkView* view = view_.get();
  if (!view || view->isMine() || !has_state_) return;
  if (currentPaintMaterial && paintedObject) currentPaintMaterial->SetColor("_Color", receivedPaint);
  // Refitting rebuilds four wheel objects, so it happens only when the set changes.
  if (WheelMapController* fitter = wheelMounting.get(); fitter && receivedWheelSet != fitted_wheel_set_) {
    fitter->ChangeWheels(receivedWheelSet);
    fitted_wheel_set_ = receivedWheelSet;
  }
}

}  // namespace pl
