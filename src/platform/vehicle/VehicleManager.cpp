/*
 * Reads and sets the followed vehicle through the camera's own target, so no second copy needs
 * keeping in step; without a camera, Follow does nothing.
 */
#include "platform/vehicle/VehicleManager.h"

#include "platform/engine/Engine.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleCamera.h"

namespace pl {

TrafficVehicle* VehicleManager::FollowedVehicle() const { return vehicleCamera ? vehicleCamera->target.get() : nullptr; }

void VehicleManager::Follow(TrafficVehicle* vehicle) {
  if (vehicleCamera) vehicleCamera->target = vehicle;
}

VehicleManager* VehicleManager::Find(Engine& engine) { return engine.FindObjectOfType<VehicleManager>(); }

}  // namespace pl
