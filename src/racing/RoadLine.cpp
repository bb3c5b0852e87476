#include "racing/RoadLine.h"

#include <algorithm>
#include <cmath>

namespace pl {
namespace {

Vec3 LevelDirection(Vec3 a, Vec3 b) {
  Vec3 d(b.x - a.x, 0.0f, b.z - a.z);
  float length = glm::length(d);
  return length > 1e-6f ? d / length : Vec3(0, 0, 1);
}

}  // namespace

RoadLine::RoadLine(std::vector<Vec3> points, bool closed) : points_(std::move(points)), closed_(closed) {
  if (closed_ && points_.size() > 2 && glm::distance(points_.front(), points_.back()) < 1e-3f) points_.pop_back();
  if (closed_ && points_.size() > 1) points_.push_back(points_.front());
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    starts_.push_back(length_);
    length_ += glm::distance(points_[i], points_[i + 1]);
  }
}

RoadLine::Place RoadLine::Nearest(Vec3 at) const {
  Place best;
  if (empty()) return best;
  float bestDistance = 1e30f;
  Vec2 p(at.x, at.z);
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    Vec3 a = points_[i], b = points_[i + 1];
    Vec2 a2(a.x, a.z), ab(b.x - a.x, b.z - a.z);
    float len2 = glm::dot(ab, ab);
    float k = len2 > 1e-8f ? std::clamp(glm::dot(p - a2, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float d = glm::distance(p, a2 + ab * k);
    if (d < bestDistance) {
      bestDistance = d;
      best.point = a + (b - a) * k;
      best.direction = LevelDirection(a, b);
      best.along = starts_[i] + glm::distance(a, b) * k;
      best.across = d;
    }
  }
  return best;
}

RoadLine::Place RoadLine::At(float metres) const {
  Place place;
  if (empty()) return place;
  metres = closed_ ? Repeat(metres, length_) : std::clamp(metres, 0.0f, length_);
  size_t leg = std::upper_bound(starts_.begin(), starts_.end(), metres) - starts_.begin();
  leg = leg == 0 ? 0 : leg - 1;
  Vec3 a = points_[leg], b = points_[leg + 1];
  float legLength = glm::distance(a, b);
  float k = legLength > 1e-6f ? std::clamp((metres - starts_[leg]) / legLength, 0.0f, 1.0f) : 0.0f;
  place.point = a + (b - a) * k;
  place.direction = LevelDirection(a, b);
  place.along = metres;
  return place;
}

}  // namespace pl
