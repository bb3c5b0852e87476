#pragma once

namespace pl {

class Engine;

// Physics layers of the race scenes: the opponent's body never reaches the checkpoints, only
// the trigger it carries ("ColliderAI") does, and that trigger meets nothing else: paired with
// the land, the road and the barriers it would only cost contact searches every step.
class RaceLayers {
 public:
  static constexpr int kOpponent = 8;
  static constexpr int kCheckpoints = 9;
  static constexpr int kOpponentProbe = 10;
  // Installs the physics world if needed and sets which of these layers meet.
  static void Install(Engine& engine);
};

}  // namespace pl
