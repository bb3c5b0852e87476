#pragma once

#include <vector>

namespace pl {

class Engine;
class Transform;

// Internal to pl_content_online: the online map's drivable world: the ground with a wall round
// it, a road loop round a block of buildings, the sun, and the players' spawn points on the
// start straight.
class OnlineWorld {
 public:
  static constexpr float kGroundSize = 360.0f;

  // Builds the world; returns the spawn points "SpawnPoint1" to "SpawnPoint4", side by side.
  static std::vector<Transform*> Build(Engine& e);
};

}  // namespace pl
