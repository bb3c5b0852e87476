#pragma once

namespace pl {

class Engine;
struct TrackLayout;

// Internal to the tracks library: a time attack from checkpoint to checkpoint.
class TimeAttackScene {
 public:
  static void Build(Engine& engine, const TrackLayout& track);
};

}  // namespace pl
