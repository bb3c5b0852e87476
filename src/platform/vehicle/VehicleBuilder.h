#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/vehicle/VehicleSetup.h"

namespace pl {

class CarController;
class Engine;
class Transform;
class WheelCollider;

// Makes a drivable car from a set-up record: the root object (Rigidbody, CarController) with a
// "Body" box collider, four wheel colliders under "Wheel Colliders" and four empty mounts under
// "Wheel Models" (FL, FR, RL, RR) that follow the wheels, for the visible wheels to hang on.
class VehicleBuilder {
 public:
  static CarController* Build(Engine& engine, const std::string& name, const VehicleSetup& setup,
                              Vec3 position = Vec3(0.0f), Quat rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr);
  // Sets a built car's body and wheels to a set-up (mass, shape, suspension and tyres).
  static void ApplyToPhysics(CarController& car, const VehicleSetup& setup);
  // Sets one wheel's radius, suspension and tyre grip to a set-up (its mount position aside).
  static void ApplyToWheel(WheelCollider& wheel, const VehicleSetup& setup);
};

}  // namespace pl
