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

// Places the player's networked car on the online map, where every player in the room gets a
// copy, and offers the scene's restart, driving-preset, leave and quit buttons.
class OnlineSpawner : public Behaviour {
  PL_BEHAVIOUR(OnlineSpawner)
 public:
  static void Bind(Registry& r);

  // Car templates in car id order: entry i is car id i. Each has a networked twin under the
  // same name in the folder online::kNetworkedVehicles.
  std::vector<Prefab> selectableVehicles;
  int selectedCarIndex = 0;  // read from "selected_car_id" at scene start
  int selectedBehaviorIndex = 0;  // the vehicle package's preset, 0 to 5
  Ref<Transform> spawnPoint;  // where this player's first car goes
  // When set, spawnPoint is entry (actor number - 1) modulo their count, so players who arrive
  // together do not land on each other.
  std::vector<Ref<Transform>> spawnPoints;

  // The car Spawn made last.
  Ref<CarController> spawnedCar;

  void Start() override;

  // Replaces the player's car (or makes the first one at the spawn point) with the networked
  // twin of selectedCarIndex, one metre higher, facing the same heading, in every copy of the room.
  void Spawn();
  void SelectBehavior(int index);
  // Sets the preset and restarts the scene when selectedBehaviorIndex is 0 to 5.
  void InitBehavior();
  // Reloads the running scene by its build index, without the loading scene.
  void RestartScene();
  // Loads sceneName through the loading scene.
  void LoadScene(std::string sceneName);
  void Quit();
};

}  // namespace pl
