#include "content/tracks/MapVehicleReadout.h"

#include "platform/vehicle/CarController.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/GameUIBase.h"
#include "racing/SpawnSinglePlayer.h"

namespace pl {

void MapVehicleReadout::Update() {
  if (!hud || !spawner || !manager) return;
  CarController* car = spawner->spawnedCar.get();
  if (!car) return;
  if (!manager->FollowedVehicle()) {
    TrafficVehicle* readout = car->gameObject()->GetComponent<TrafficVehicle>();
    if (!readout) {
      readout = car->gameObject()->AddComponent<TrafficVehicle>();
      readout->car = car;
    }
    manager->Follow(readout);
  }
  hud->ShowVehicleUI();
}

}  // namespace pl
