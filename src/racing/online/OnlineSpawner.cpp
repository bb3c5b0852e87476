#include "racing/online/OnlineSpawner.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/RoomClient.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "racing/SpawnerButtons.h"
#include "racing/online/OnlineNames.h"

namespace pl {

void OnlineSpawner::Bind(Registry& r) {
  r.Bind("Spawn", &OnlineSpawner::Spawn);
  r.Bind("SelectBehavior", &OnlineSpawner::SelectBehavior);
  r.Bind("InitBehavior", &OnlineSpawner::InitBehavior);
  r.Bind("RestartScene", &OnlineSpawner::RestartScene);
  r.Bind("load_scene", &OnlineSpawner::LoadScene);
  r.Bind("Quit", &OnlineSpawner::Quit);
}

// The stored id is taken unchecked here; Spawn tests its range and falls back to car 0.
void OnlineSpawner::Start() { selectedCarIndex = Prefs().GetInt(keys::kSelectedCarId); }

void OnlineSpawner::Spawn() {
  if (selectableVehicles.empty()) {
    Log::Error("OnlineSpawner has no car templates; the scene must list every catalogue car");
    return;
  }
  int index = selectedCarIndex;
  if (index < 0 || index >= static_cast<int>(selectableVehicles.size())) {
    Log::Warning("Stored car id " + std::to_string(index) + " has no template here; spawning car 0");
    index = 0;
  }
  Engine& e = engine();
  RoomClient& client = RoomClient::Of(e);
  if (!client.inRoom()) {
    // The car in hand stays: without a room there is nowhere to make its replacement.
    Log::Warning(std::string("Respawn refused: the game is not in a room (the room service is ") +
                 ClientStateName(client.clientState()) + "); the car comes back once it has reconnected");
    return;
  }
  std::vector<CarController*> cars = e.FindObjectsOfType<CarController>();

  Vec3 position(0.0f);
  Quat rotation(1, 0, 0, 0);
  for (CarController* car : cars)
    if (car->canControl) {
      position = car->transform()->position();
      rotation = car->transform()->rotation();
      break;
    }
  int actor = client.localPlayer().actorNumber;
  // Actor 1 takes entry 0, and with four points actor 5 wraps back to entry 0. The actor > 0 test
  // matters because the modulo is unsigned, so a negative value would turn into a huge one.
  // Without a valid number the spawnPoint already set is kept.
  if (!spawnPoints.empty() && actor > 0) spawnPoint = spawnPoints[(actor - 1) % spawnPoints.size()];
  // A position within about 0.00001 of the origin is taken to mean that no controlled car was
  // found, so the spawn point supplies the pose.
  if (glm::dot(position, position) < 1e-10f) {
    if (Transform* point = spawnPoint.get()) {
      position = point->position();
      rotation = point->rotation();
    }
  }

  // Runs after the pose has been copied out. Cars without canControl are left alone.
  for (CarController* car : cars)
    if (car->canControl) client.Destroy(car->gameObject());

  // Only the heading is kept. Dropping x and z leaves a quaternion that is no longer unit for a
  // tilted car; it is normalised so the new car is not scaled.
  Quat flat(rotation.w, 0.0f, rotation.y, 0.0f);
  float length = glm::length(flat);
  // A car rolled by 180 degrees has w and y both 0, so there is no heading to scale and the
  // identity rotation is used. With w 0.6, x 0.8 and y 0, the length is 0.6 and the result is also
  // the identity.
  Quat heading = length > 1e-6f ? flat / length : Quat(1, 0, 0, 0);
  std::string path = std::string(online::kNetworkedVehicles) + "/" + selectableVehicles[index].name;
  GameObject* copy = client.Instantiate(path, position + Vec3(0, 1, 0), heading, 0);
  if (!copy) return;
  CarController* car = copy->GetComponentInChildren<CarController>(true);
  if (!car) {
    Log::Error("Networked car " + path + " has no car controller");
    return;
  }
  // Marks this as the car whose pose the next Spawn copies and which it then destroys.
  car->canControl = true;
  spawnedCar = car;
  if (ChaseCamera* chase = ChaseCamera::Find(e)) chase->SetPlayerCar(car);
}

void OnlineSpawner::SelectBehavior(int index) { selectedBehaviorIndex = index; }

void OnlineSpawner::InitBehavior() { spawner_buttons::ApplyPresetAndRestart(selectedBehaviorIndex); }

void OnlineSpawner::RestartScene() { spawner_buttons::RestartScene(); }

void OnlineSpawner::LoadScene(std::string sceneName) { spawner_buttons::LoadThroughLoadScreen(sceneName); }

void OnlineSpawner::Quit() { engine().app().Quit(); }

}  // namespace pl
