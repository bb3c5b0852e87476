#pragma once

namespace pl {

class Engine;
struct TrackLayout;

// Internal to the tracks library: a circuit race against one computer-driven car.
class CircuitRaceScene {
 public:
  static void Build(Engine& engine, const TrackLayout& track);
};

}  // namespace pl
