#pragma once

namespace pl {

class Engine;
class SpawnSinglePlayer;
class Transform;

// Internal to the tracks library: the race screens' driving read-outs, made of the map HUD's
// pieces: the tachometer with speed, gear and odometer at the bottom, and a mini map under
// the race texts on the left, drawn by a camera that follows the chase camera heading up.
class RaceHud {
 public:
  static void Build(Engine& e, Transform* canvas, SpawnSinglePlayer* spawner);
};

}  // namespace pl
