#include "car/Odometer.h"

#include <cmath>

#include "platform/engine/Culture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

void Odometer::Bind(Registry& r) { r.Bind("GetKm", &Odometer::GetKm); }

namespace {
// Truncated to hundredths; the small allowance keeps a stored 0.52f from reading as 0.51.
double Hundredths(double km) { return std::floor(km * 100.0 + 1e-4); }
}  // namespace

std::string Odometer::Format(Engine& e, double km) { return e.culture().FormatNumber(Hundredths(km) / 100.0, 2) + " km"; }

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
  const double dt = engine().time().fixedDeltaTime;
  km_ += speed * dt / 3600.0;
  dirty_ = true;
  unstored_s_ += dt;
  if (unstored_s_ >= kStoreEvery - dt / 2) Store();
  Show();
}

void Odometer::OnApplicationPause(bool paused) {
  if (paused) Store();
}

void Odometer::OnDisable() { Store(); }

void Odometer::Store() {
  unstored_s_ = 0.0;
  if (!dirty_) return;
  dirty_ = false;
  Prefs().SetFloat(keys::kKm, static_cast<float>(km_));
}

// The text changes once every 10 m: the labels are written only then.
void Odometer::Show() {
  const auto hundredths = static_cast<long long>(Hundredths(km_));
  if (hundredths == shown_) return;
  shown_ = hundredths;
  std::string text = Format(engine(), km_);
  for (const Ref<Text>& label : labels_)
    if (Text* t = label.get()) t->text = text;
}

}  // namespace pl
