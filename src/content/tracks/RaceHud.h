#pragma once

namespace pl {

class Engine;
class SpawnSinglePlayer;
class Transform;
struct TrackLayout;

// Internal to the tracks library: the race screens' driving read-outs, made of the map HUD's
// pieces: the tachometer with speed, gear and odometer at the bottom, a mini map under the
// race texts on the left (centred on the car and turning with the chase camera, the car's
// arrow at its centre), the RESET button under it and the pause button in the top-right corner.
class RaceHud {
 public:
  static void Build(Engine& e, Transform* canvas, SpawnSinglePlayer* spawner, const TrackLayout& track);
};

}  // namespace pl
