#include "platform/vehicle/PlayerInput.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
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
  if (in.GetKey("pad dpright")) target = std::min(1.0f, target + 1.0f);
  if (in.GetKey("pad dpleft")) target = std::max(-1.0f, target - 1.0f);
  float rate = VehicleSettings::Of(engine).keyboardSteerSpeed;
  // Keys ramp instead of jumping: from 0 towards 1 at rate 2.5, a 0.02 s step gives 0.05. A rate
  // of 0 or less goes straight to the target.
  d.steer = rate > 0.0f ? MoveTowards(steer, target, rate * dt) : target;

  // A stick steers as far as it is pushed, past a small dead zone that hides its wobble.
  constexpr float kDeadZone = 0.15f;
  float stick = in.GetPadAxis("leftx");
  if (std::abs(stick) > kDeadZone) {
    // Rescaled so steering starts from 0 at the dead zone's edge: 0.575 gives 0.425 / 0.85 = 0.5.
    d.steer = std::copysign((std::abs(stick) - kDeadZone) / (1.0f - kDeadZone), stick);
    target = d.steer;
  }
  d.gas = std::max(d.gas, std::clamp(in.GetPadAxis("righttrigger"), 0.0f, 1.0f));
  d.brake = std::max(d.brake, std::clamp(in.GetPadAxis("lefttrigger"), 0.0f, 1.0f));
  if (in.GetKey("pad a")) d.handbrake = 1.0f;
  if (in.GetKey("pad x") || in.GetKey("pad rightshoulder")) d.boost = 1.0f;
  if (controls && controls->isActiveAndEnabled()) {
    DriverInput touch = controls->Read();
    d.gas = std::max(d.gas, touch.gas);
    d.brake = std::max(d.brake, touch.brake);
    d.handbrake = std::max(d.handbrake, touch.handbrake);
    d.boost = std::max(d.boost, touch.boost);
    // Tests `target`, not d.steer, because d.steer may still be easing back to the middle after a
    // key is let go.
    if (target == 0.0f && touch.steer != 0.0f) d.steer = touch.steer;
  }
  d.steer = std::clamp(d.steer, -1.0f, 1.0f);
  return d;
}

}  // namespace pl
