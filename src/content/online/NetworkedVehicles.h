#pragma once

#include <vector>

#include "platform/engine/Resources.h"

namespace pl {

class Engine;

// Internal to pl_content_online: the cars the online map lists and their networked twins.
class NetworkedVehicles {
 public:
  // The drivable car templates, entry i for car id i: the resource collection the tracks
  // content fills ("DrivingCars"). Empty before it has.
  static std::vector<Prefab> Templates(Engine& engine);
  // Registers "NetworkedVehicles/<template>" for each template that has no twin yet: a copy of
  // the template with OnlineCarSync, OnlineCarLook and OnlineCarMarker on it, for the room
  // client to make in every game.
  static void RegisterTwins(Engine& engine);
  // The map icon "PlayerIcon" that the HUD copies for the player and for markers, when no map
  // has registered one.
  static void EnsurePlayerIcon(Engine& engine);
};

}  // namespace pl
