#pragma once

namespace pl {

class Engine;

// Physics layers of the race scenes: the opponent's body never reaches the checkpoints, only
// the trigger it carries ("ColliderAI", on the default layer) does.
class RaceLayers {
 public:
  static constexpr int kOpponent = 8;
  static constexpr int kCheckpoints = 9;
  // Installs the physics world if needed and keeps the two layers apart.
  static void Install(Engine& engine);
};

}  // namespace pl
