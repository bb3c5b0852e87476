#include "render/scene/RenderTestController.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Input.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Application.h"
#include "content/models/CarModelBuilder.h"
#include "render/scene/RenderTestCars.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"

namespace pl {

void RenderTestController::Bind(Registry& r) {
  r.Bind("NextCar", &RenderTestController::NextCar);
  r.Bind("PreviousCar", &RenderTestController::PreviousCar);
}

void RenderTestController::Start() { ShowCar(); }

void RenderTestController::Update() {
  if (Transform* t = turntable.get()) t->Rotate({0.0f, turnSpeed * engine().time().deltaTime(), 0.0f});
  float dt = engine().time().unscaledDeltaTime();
  if (dt > 0.0f) fps_ += (1.0f / dt - fps_) * 0.05f;
  Input& in = engine().input();
  if (in.GetKeyDown("right")) NextCar();
  if (in.GetKeyDown("left")) PreviousCar();
}

void RenderTestController::OnGUI() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f FPS", static_cast<double>(fps_));
  GuiStyle style = Gui::skin().label;
  style.alignment = TextAnchor::UpperRight;
  style.fontSize = 18;
  const auto& app = engine().app();
  Gui::Box({static_cast<float>(app.screenWidth) - 132.0f, 12.0f, 120.0f, 34.0f}, "");
  Gui::Label({static_cast<float>(app.screenWidth) - 128.0f, 17.0f, 108.0f, 26.0f}, buf, style);
}

void RenderTestController::NextCar() {
  current = (current + 1) % RenderTestCars::Count();
  ShowCar();
}

void RenderTestController::PreviousCar() {
  current = (current + RenderTestCars::Count() - 1) % RenderTestCars::Count();
  ShowCar();
}

void RenderTestController::ShowCar() {
  if (GameObject* old = car_.get()) engine().Destroy(old);
  Transform* holder = turntable.get();
  if (!holder) return;
  const RenderTestCars::Car& pick = RenderTestCars::Get(current);
  CarModel car = CarModelBuilder::Build(engine(), "Car", pick.shape, pick.paint, holder);
  CarModelBuilder::FitWheels(engine(), car, pick.wheels);
  car_ = car.root;
  if (Text* label = carLabel.get())
    label->text = std::string(CarBodyShape::ArchetypeName(pick.shape.archetype)) + "  " +
                  std::to_string(current + 1) + " / " + std::to_string(RenderTestCars::Count());
}

}  // namespace pl
