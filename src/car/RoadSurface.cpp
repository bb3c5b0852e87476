#include "car/RoadSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pl {

float RoadSurface::RoughnessAt(Vec3 point, size_t* place) const {
  size_t n = centerline.size();
  if (n == 0) return 0.0f;
  Vec2 p(point.x, point.z);
  size_t segments = std::max<size_t>(closed ? n : n - 1, 1);
  auto distance = [&](size_t i) {
    Vec2 a(centerline[i].x, centerline[i].z);
    Vec3 next = centerline[(i + 1) % n];
    Vec2 ab = Vec2(next.x, next.z) - a;
    float len2 = glm::dot(ab, ab);
    float k = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * k));
  };
  auto roughness = [&](float d) { return std::clamp((d - halfWidth) / std::max(edge, 0.01f), 0.0f, 1.0f); };
  auto step = [&](size_t i, int by) -> size_t {
    if (by > 0) return i + 1 < segments ? i + 1 : (closed ? 0 : kNoPlace);
    return i > 0 ? i - 1 : (closed ? segments - 1 : kNoPlace);
  };

  if (place && *place < segments) {
    // Walk from the last place towards the nearer neighbour while the distance falls.
    size_t at = *place;
    float best = distance(at);
    for (int by : {1, -1}) {
      for (size_t walked = 0; walked < segments; ++walked) {
        size_t next = step(at, by);
        if (next == kNoPlace) break;
        float d = distance(next);
        if (d >= best) break;
        best = d;
        at = next;
      }
    }
    *place = at;
    if (best <= halfWidth) return 0.0f;
  }

  float best = std::numeric_limits<float>::max();
  size_t bestAt = 0;
  for (size_t i = 0; i < segments; ++i) {
    float d = distance(i);
    if (d < best) {
      best = d;
      bestAt = i;
    }
  }
  if (place) *place = bestAt;
  return roughness(best);
}

}  // namespace pl
