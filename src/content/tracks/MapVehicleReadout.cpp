/*
 * Links the HUD to the car by polling. AddTrafficKit puts the manager, its camera and this
 * component together; Update then waits until the spawner holds a car, has the manager follow it
 * and refreshes the HUD. Nothing happens while one of the three references or the car is null.
 */
#include "content/tracks/MapVehicleReadout.h"

#include "platform/engine/Engine.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/TrafficVehicle.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleManager.h"
#include "racing/GameUIBase.h"
#include "racing/SpawnSinglePlayer.h"

namespace pl {

MapVehicleReadout* MapVehicleReadout::AddTrafficKit(Engine& e, GameUIBase* hud, SpawnSinglePlayer* spawner) {
  GameObject* kit = e.CreateObject("VehicleManager");
  auto* manager = kit->AddComponent<VehicleManager>();
  manager->vehicleCamera = e.CreateObject("TrafficCamera", kit->transform())->AddComponent<VehicleCamera>();
  auto* readout = kit->AddComponent<MapVehicleReadout>();
  readout->hud = hud;
  readout->spawner = spawner;
  readout->manager = manager;
  return readout;
}

void MapVehicleReadout::Update() {
  if (!hud || !spawner || !manager) return;
  CarController* car = spawner->spawnedCar.get();
  if (!car) return;
  // Entered only while nothing is followed; a TrafficVehicle already on the car is reused.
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
