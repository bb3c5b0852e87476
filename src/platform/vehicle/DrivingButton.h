#pragma once

#include "platform/engine/Behaviour.h"

namespace pl {

// An on-screen pedal or button: held while a touch (or the mouse) is on its rectangle.
class DrivingButton : public Behaviour {
  PL_BEHAVIOUR(DrivingButton)
 public:
  bool pressed() const { return pressed_; }
  void Update() override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace pl
