#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace pl {

// A road's centre line as a polyline in the order cars drive it, for finding where on the road a
// car is. A ring's last point joins its first.
class RoadLine {
 public:
  struct Place {
    Vec3 point{0.0f};  // on the line
    Vec3 direction{0, 0, 1};  // the way the road runs there, level and of unit length
    float along = 0.0f;  // metres from the first point
    float across = 0.0f;  // level distance from the line, metres
  };

  RoadLine() = default;
  RoadLine(std::vector<Vec3> points, bool closed);

  bool empty() const { return points_.size() < 2; }
  float length() const { return length_; }
  // The nearest place on the line to `at`, measured on the ground (x and z).
  Place Nearest(Vec3 at) const;
  // The place `metres` along the line (wrapped round a ring, clamped to a route's ends).
  Place At(float metres) const;

 private:
  std::vector<Vec3> points_;
  std::vector<float> starts_;  // metres from the first point to each leg's start
  float length_ = 0.0f;
  bool closed_ = false;
};

}  // namespace pl
