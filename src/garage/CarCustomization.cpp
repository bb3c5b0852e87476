#include "garage/CarCustomization.h"

#include "garage/GarageController.h"
#include "garage/ObjectColor.h"
#include "car/TagSearch.h"
#include "platform/engine/Engine.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"

namespace pl {

void CarCustomization::Start() {
  GameObject* controllerObject = engine().Find("GarageController");
  GarageController* garage = controllerObject ? controllerObject->GetComponent<GarageController>() : nullptr;
  // Outside the garage the car keeps the colour it was built with.
  if (!garage) return;
  carId = garage->currentCarId;
  GameObject* body = FindTagged("ColorBody");
  ObjectColor* paint = body ? body->GetComponent<ObjectColor>() : nullptr;
  if (!paint || !paint->material) return;
  paint->material->SetColor(SavedProgress(Prefs()).PaintOf(carId));
}

GameObject* CarCustomization::FindTagged(const std::string& tag) {
  return car::TagSearch::FindTagged(*gameObject(), tag, paintedParts);
}

void CarCustomization::CollectTagged(Transform* parent, const std::string& tag) {
  if (parent) car::TagSearch::CollectTagged(*parent, tag, paintedParts);
}

}  // namespace pl
