#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class GameUI;
class OnlineSpawner;
class VehicleManager;

// Internal to pl_content_online: feeds the HUD's vehicle read-out with the player's networked
// car. Once the spawner has placed a car it gives the car the traffic kit's read-out, has the
// kit's manager follow it (again after a respawn), and refreshes the read-out every frame.
class OnlineVehicleReadout : public Behaviour {
  PL_BEHAVIOUR(OnlineVehicleReadout)
 public:
  Ref<GameUI> hud;
  Ref<OnlineSpawner> spawner;
  Ref<VehicleManager> manager;

  void Update() override;
};

}  // namespace pl
