#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class TrafficVehicle;
class VehicleCamera;

// The traffic kit's manager: its camera follows one vehicle, whose read-out the HUD shows.
class VehicleManager : public Behaviour {
  PL_BEHAVIOUR(VehicleManager)
 public:
  Ref<VehicleCamera> vehicleCamera;

  // The vehicle the manager's camera follows, or null.
  TrafficVehicle* FollowedVehicle() const;
  void Follow(TrafficVehicle* vehicle);
  // The scene's manager, or null.
  static VehicleManager* Find(Engine& engine);
};

}  // namespace pl
