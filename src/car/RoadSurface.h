#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace pl {

// Where the road is, for what the tyres hear: on the object of a track, the road's centre line
// and half width. Off the road the ground is rough.
class RoadSurface : public Behaviour {
  PL_BEHAVIOUR(RoadSurface)
 public:
  std::vector<Vec3> centerline;  // a polyline; only x and z count
  float halfWidth = 6.0f;  // metres
  bool closed = true;  // the last point joins the first
  float edge = 1.5f;  // metres past the road over which the ground turns fully rough

  // 0 on the road, rising to 1 `edge` metres past its side. With `place`, the search starts at
  // the segment it holds and walks to the nearest one from there, leaving it in `place` for the
  // next call; the whole line is only scanned when that walk ends off the road (or place holds
  // kNoPlace), so the answer is the same as without it.
  float RoughnessAt(Vec3 point, size_t* place = nullptr) const;
  static constexpr size_t kNoPlace = static_cast<size_t>(-1);
};

}  // namespace pl
