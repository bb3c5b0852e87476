/*
 * Gives a car its stored paint when it starts in the garage, and passes tag searches on to the
 * shared search code.
 */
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
  // The id comes from the garage, not from the car. GarageController::SetCar sets it after
  // instantiating the car, so this has to run after that assignment.
  car_id = garage->current_car_id;
  GameObject* body = FindObjectwithTag("ColorBody");
  ObjectColor* paint = body ? body->GetComponent<ObjectColor>() : nullptr;
  // A car without a tagged body, an ObjectColor or a material keeps its built colour.
  if (!paint || !paint->material) return;
  paint->material->SetColor(SavedProgress(Prefs()).PaintOf(car_id));
}

GameObject* CarCustomization::FindObjectwithTag(const std::string& _tag) {
  return car::TagSearch::FindObjectwithTag(*gameObject(), _tag, color_materials);
}

void CarCustomization::GetChildObject(Transform* parent, const std::string& _tag) {
  if (parent) car::TagSearch::GetChildObject(*parent, _tag, color_materials);
}

}  // namespace pl
