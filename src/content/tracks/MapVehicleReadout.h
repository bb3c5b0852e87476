#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class Engine;
class GameUIBase;
class SpawnSinglePlayer;
class VehicleManager;

// Internal to the content libraries: feeds the driving HUD's vehicle read-out on a map or a
// race. Once the spawner has placed the player's car it gives the car the traffic kit's
// read-out, has the kit's manager follow it, and refreshes the HUD's read-out every frame.
class MapVehicleReadout : public Behaviour {
  PL_BEHAVIOUR(MapVehicleReadout)
 public:
  Ref<GameUIBase> hud;
  Ref<SpawnSinglePlayer> spawner;
  Ref<VehicleManager> manager;

  // The scene's traffic kit ("VehicleManager", with its camera "TrafficCamera") and the read-out
  // that feeds `hud` from the car `spawner` places.
  static MapVehicleReadout* AddTrafficKit(Engine& e, GameUIBase* hud, SpawnSinglePlayer* spawner);

  void Update() override;
};

}  // namespace pl
