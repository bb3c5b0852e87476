#include "platform/vehicle/PlayerInput.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleSettings.h"

namespace pl {

DriverInput PlayerInput::Read(Engine& engine, const DrivingControls* controls, float steer, float dt) {
  const Input& in = engine.input();
  DriverInput d;
  float vertical = in.GetAxis("Vertical");
  d.gas = std::max(vertical, 0.0f);
  d.brake = std::max(-vertical, 0.0f);
  d.handbrake = in.GetKey("space") ? 1.0f : 0.0f;
  d.boost = in.GetKey("left shift") || in.GetKey("right shift") || in.GetKey("shift") ? 1.0f : 0.0f;
  float target = in.GetAxis("Horizontal");
  float rate = VehicleSettings::Of(engine).keyboardSteerSpeed;
  d.steer = rate > 0.0f ? MoveTowards(steer, target, rate * dt) : target;
  if (controls && controls->isActiveAndEnabled()) {
    DriverInput touch = controls->Read();
    d.gas = std::max(d.gas, touch.gas);
    d.brake = std::max(d.brake, touch.brake);
    d.handbrake = std::max(d.handbrake, touch.handbrake);
    d.boost = std::max(d.boost, touch.boost);
    if (target == 0.0f && touch.steer != 0.0f) d.steer = touch.steer;
  }
  d.steer = std::clamp(d.steer, -1.0f, 1.0f);
  return d;
}

}  // namespace pl
