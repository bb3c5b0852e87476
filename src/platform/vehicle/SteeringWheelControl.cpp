#include "platform/vehicle/SteeringWheelControl.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"
#include "platform/vehicle/UiHit.h"
#include "platform/vehicle/VehicleSettings.h"

namespace pl {
namespace {
// Clockwise angle of a point around a centre, degrees.
float AngleAround(Vec2 centre, Vec2 p) { return glm::degrees(std::atan2(p.x - centre.x, p.y - centre.y)); }
}  // namespace

void SteeringWheelControl::Update() {
  const Input& in = engine().input();
  float maxAngle = VehicleSettings::Of(engine()).steeringWheelMaxAngle;
  Vec2 centre = ScreenCentreOf(*this);
  const Touch* held = nullptr;
  for (const Touch& t : in.touches()) {
    bool live = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    // Only a touch that begins on the wheel claims it, and later fingers are ignored until it is
    // free.
    if (finger_ < 0 && live && t.phase == TouchPhase::Began && ScreenPointOn(*this, t.position)) {
      finger_ = t.fingerId;
      last_touch_angle_ = AngleAround(centre, t.position);
    }
    if (t.fingerId == finger_) held = live ? &t : nullptr;
  }
  if (!held) {
    finger_ = -1;
    angle_ = 0.0f;
  } else {
    float a = AngleAround(centre, held->position);
    // The difference is taken the short way round: from 170 to -170 degrees adds 20, not -340, so
    // crossing the bottom does not jerk the wheel.
    angle_ += DeltaAngle(last_touch_angle_, a);
    last_touch_angle_ = a;
    if (maxAngle > 0.0f) angle_ = std::clamp(angle_, -maxAngle, maxAngle);
  }
  steer_ = maxAngle > 0.0f ? angle_ / maxAngle : 0.0f;
}

void SteeringWheelControl::OnDisable() {
  finger_ = -1;
  angle_ = steer_ = 0.0f;
}

}  // namespace pl
