#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class TrafficVehicle;

// The traffic kit's manager camera: sits behind the vehicle it follows.
class VehicleCamera : public Behaviour {
  PL_BEHAVIOUR(VehicleCamera)
 public:
  Ref<TrafficVehicle> target;
  void LateUpdate() override;
};

}  // namespace pl
