#include "racing/SpawnSinglePlayer.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "racing/RaceAutopilot.h"
#include "racing/SpawnerButtons.h"

namespace pl {

void SpawnSinglePlayer::Bind(Registry& r) {
  r.Bind("Spawn", &SpawnSinglePlayer::Spawn);
  r.Bind("SelectBehavior", &SpawnSinglePlayer::SelectBehavior);
  r.Bind("InitBehavior", &SpawnSinglePlayer::InitBehavior);
  r.Bind("RestartScene", &SpawnSinglePlayer::RestartScene);
  r.Bind("load_scene", &SpawnSinglePlayer::LoadScene);
  r.Bind("Autopilot", &SpawnSinglePlayer::Autopilot);
}

void SpawnSinglePlayer::Start() {
  selectedCarIndex = Prefs().GetInt(keys::kSelectedCarId);
  Spawn();
}

void SpawnSinglePlayer::Spawn() {
  if (selectableVehicles.empty()) {
    Log::Error("SpawnSinglePlayer has no car templates; the scene must list every catalogue car");
    return;
  }
  // The fallback changes this local copy only: with 5 templates and id 7, car 0 appears while
  // selectedCarIndex stays 7.
  int index = selectedCarIndex;
  if (index < 0 || index >= static_cast<int>(selectableVehicles.size())) {
    Log::Warning("Stored car id " + std::to_string(index) + " has no template here; spawning car 0");
    index = 0;
  }
  Vec3 position(0.0f);
  Quat heading(1, 0, 0, 0);
  if (Transform* point = spawnPoint.get()) {
    position = point->position();
    Quat q = point->rotation();
    // Only the heading is kept. Dropping x and z leaves a quaternion that is no longer unit
    // for a tilted point; it is normalised so the car is not scaled.
    Quat flat(q.w, 0.0f, q.y, 0.0f);
    // Example: a point with w, x, y and z all 0.5 flattens to (0.5, 0, 0.5, 0), length 0.707, and
    // normalises to a 90 degree turn about y. A half turn about x leaves length 0, where dividing
    // would give NaN, so the identity is used.
    float length = glm::length(flat);
    heading = length > 1e-6f ? flat / length : Quat(1, 0, 0, 0);
  }
  position += Vec3(0, 1, 0);

  Engine& e = engine();
  GameObject* copy = e.Instantiate(selectableVehicles[index], position, heading);
  if (!copy) return;
  CarController* car = copy->GetComponentInChildren<CarController>(true);
  if (!car) {
    Log::Error("Car template " + selectableVehicles[index].name + " has no car controller");
    return;
  }
  car->canControl = true;
  spawnedCar = car;
  if (ChaseCamera* chase = ChaseCamera::Find(e)) chase->SetPlayerCar(car);
}

void SpawnSinglePlayer::Autopilot() {
  CarController* car = spawnedCar.get();
  if (!car) {
    Log::Warning("Autopilot: no car has been spawned yet");
    return;
  }
  // The test keeps repeated calls from adding a second driver to the same car.
  if (!car->GetComponent<RaceAutopilot>()) car->gameObject()->AddComponent<RaceAutopilot>();
}

void SpawnSinglePlayer::SelectBehavior(int index) { selectedBehaviorIndex = index; }

void SpawnSinglePlayer::InitBehavior() { spawner_buttons::ApplyPresetAndRestart(selectedBehaviorIndex); }

void SpawnSinglePlayer::RestartScene() { spawner_buttons::RestartScene(); }

void SpawnSinglePlayer::LoadScene(std::string sceneName) { spawner_buttons::LoadThroughLoadScreen(sceneName); }

}  // namespace pl
