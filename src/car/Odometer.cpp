#include "car/Odometer.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

void Odometer::Bind(Registry& r) { r.Bind("GetKm", &Odometer::GetKm); }

std::string Odometer::Format(Engine& e, double km) {
  // Truncated; the small allowance keeps a stored 0.52f from reading as 0.51.
  double shown = std::floor(km * 100.0 + 1e-4) / 100.0;
  return e.culture().FormatNumber(shown, 2) + " km";
}

void Odometer::Start() {
  car_ = GetComponent<CarController>();
  km_ = Prefs().GetFloat(keys::kKm);
  // A race keeps its HUD hidden through the intro: hidden labels count too.
  for (GameObject* go : engine().FindGameObjectsWithTag(kLabelTag, true))
    if (Text* label = go->GetComponent<Text>()) labels_.emplace_back(label);
  if (car_ && car_->canControl) Show();
}

void Odometer::FixedUpdate() {
  CarController* car = car_.get();
  if (!car || !car->canControl) return;
  float speed = car->speed();
  if (!(speed > kMinimumSpeed)) return;
  // km/h over one step of dt seconds: speed * dt / 3600 km.
  km_ += speed * static_cast<double>(engine().time().fixedDeltaTime) / 3600.0;
  Prefs().SetFloat(keys::kKm, static_cast<float>(km_));
  Show();
}

void Odometer::Show() {
  std::string text = Format(engine(), km_);
  for (const Ref<Text>& label : labels_)
    if (Text* t = label.get()) t->text = text;
}

}  // namespace pl
