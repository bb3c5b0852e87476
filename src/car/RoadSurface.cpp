/*
 * Finds the distance on the x-z plane from a point to the nearest stretch of centre line, then
 * turns what lies beyond the half width into a ramp.
 */
#include "car/RoadSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pl {

float RoadSurface::RoughnessAt(Vec3 point) const {
  size_t n = centerline.size();
  if (n == 0) return 0.0f;
  Vec2 p(point.x, point.z);
  float best = std::numeric_limits<float>::max();
  size_t segments = closed ? n : n - 1;
  // A single open point still gets one pass: `next` wraps to the point itself, and the zero length
  // sets k to 0.
  for (size_t i = 0; i < std::max<size_t>(segments, 1); ++i) {
    Vec2 a(centerline[i].x, centerline[i].z);
    Vec3 next = centerline[(i + 1) % n];
    Vec2 b(next.x, next.z);
    Vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float k = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::length(p - (a + ab * k)));
  }
  // With the default sizes, 6.75 m from the line gives 0.75 / 1.5 = 0.5.
  return std::clamp((best - halfWidth) / std::max(edge, 0.01f), 0.0f, 1.0f);
}

}  // namespace pl
