#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"

namespace pl {

class CarController;
class Transform;

// Places the car chosen in the garage on a driving scene, and offers the scene's restart,
// driving-preset and leave buttons.
class SpawnSinglePlayer : public Behaviour {
  PL_BEHAVIOUR(SpawnSinglePlayer)
 public:
  static void Bind(Registry& r);

  // Car templates in car id order: entry i is car id i.
  std::vector<Prefab> selectableVehicles;
  int selectedBehaviorIndex = 0;  // the vehicle package's preset to apply, 0 to 5
  int selectedCarIndex = 0;  // read from "selected_car_id" at scene start
  Ref<Transform> spawnPoint;

  // The car Spawn made last.
  Ref<CarController> spawnedCar;

  void Start() override;

  // Creates the car of selectedCarIndex one metre above the spawn point, facing its heading,
  // driven by the player and followed by the scene's chase camera. An id without a template
  // spawns car 0 instead.
  void Spawn();
  // Hands the spawned car to the computer driver (RaceAutopilot) for scripted and demo runs.
  void Autopilot();
  void SelectBehavior(int index);
  // Sets the preset and restarts the scene when selectedBehaviorIndex is 0 to 5.
  void InitBehavior();
  // Reloads the running scene by its build index, without the loading scene.
  void RestartScene();
  // Loads sceneName through the loading scene.
  void LoadScene(std::string sceneName);
};

}  // namespace pl
