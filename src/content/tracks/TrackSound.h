#pragma once

namespace pl {

class Engine;
struct TrackLayout;

// What a track gives the cars' sounds: the road's outline, so tyres rumble off it.
class TrackSound {
 public:
  static void Build(Engine& e, const TrackLayout& t);
};

}  // namespace pl
