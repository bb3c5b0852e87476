/*
 * Polls for the spawned car every frame instead of waiting for an event, so a car that is late,
 * missing or replaced is handled by the same few checks.
 */
#include "content/online/OnlineVehicleReadout.h"

#include "platform/vehicle/CarController.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/GameUI.h"
#include "racing/online/OnlineSpawner.h"

namespace pl {

void OnlineVehicleReadout::Update() {
  if (!hud || !spawner || !manager) return;
  CarController* car = spawner->spawnedCar.get();
  if (!car) return;
  TrafficVehicle* readout = car->gameObject()->GetComponent<TrafficVehicle>();
  if (!readout) {
    readout = car->gameObject()->AddComponent<TrafficVehicle>();
    readout->car = car;
  }
  // Follows only on a change, so an unchanged car is not followed anew each frame.
  if (manager->FollowedVehicle() != readout) manager->Follow(readout);
  hud->ShowVehicleUI();
}

}  // namespace pl
