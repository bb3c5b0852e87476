#pragma once

#include "platform/vehicle/DriverInput.h"

namespace pl {

class DrivingControls;
class Engine;

// The local player's driving: arrows or WASD for gas, brake and steering, space for the
// handbrake, shift for boost; a game controller's left stick or d-pad steers, the right and left
// triggers are gas and brake, A the handbrake and X or the right shoulder the boost. Joined
// with the on-screen controls when the scene has them.
class PlayerInput {
 public:
  // `steer` is the car's current steer input: keys move it towards their side at the settings'
  // keyboard steering speed and back to the middle when let go.
  static DriverInput Read(Engine& engine, const DrivingControls* controls, float steer, float dt);
};

}  // namespace pl
