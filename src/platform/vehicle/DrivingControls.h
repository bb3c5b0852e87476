#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/vehicle/DriverInput.h"

namespace pl {

class DrivingButton;
class SteeringWheelControl;

// The on-screen driving controls: pedals and buttons, and steering by the left/right buttons,
// by tilting the device or by the on-screen wheel, as the vehicle settings say.
class DrivingControls : public Behaviour {
  PL_BEHAVIOUR(DrivingControls)
 public:
  static void Bind(Registry& r);

  Ref<DrivingButton> gasButton, brakeButton, leftButton, rightButton, handbrakeButton, boostButton;
  Ref<SteeringWheelControl> steeringWheel;

  // 0 touch buttons, 1 tilt, 2 steering wheel.
  int GetSteeringMode();
  // Switches the settings' tilt and wheel flags to the mode and stores it for the next launch;
  // other values change nothing.
  void SetSteeringMode(int mode);

  // The touch part of the player's input this frame.
  DriverInput Read() const;

  void Update() override;
};

}  // namespace pl
