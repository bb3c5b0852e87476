#pragma once

#include "platform/engine/Behaviour.h"

namespace pl {

// An on-screen steering wheel: a touch that starts on it turns it by the angle the finger
// travels around its centre; it springs back when let go.
class SteeringWheelControl : public Behaviour {
  PL_BEHAVIOUR(SteeringWheelControl)
 public:
  // -1 (full left) to 1 (full right).
  float steerInput() const { return steer_; }
  float angle() const { return angle_; }  // degrees the wheel is turned, positive right
  void Update() override;
  void OnDisable() override;

 private:
  int finger_ = -1;
  float last_touch_angle_ = 0;
  float angle_ = 0;
  float steer_ = 0;
};

}  // namespace pl
