/*
 * Builds the Bullet sphere and its volume from one rule: the radius times the largest absolute
 * scale axis.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/internal/Shape.h"

namespace pl {
namespace {
float LargestAxis(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
}  // namespace

void SphereCollider::SetRadius(float radius) {
  radius_ = std::fabs(radius);
  MarkShapeDirty();
}

std::unique_ptr<physics_detail::Shape> SphereCollider::CreateShape(Vec3 worldScale) const {
  auto s = std::make_unique<physics_detail::Shape>();
  // The floor of 0.001 keeps a zero radius or scale from making an empty shape.
  s->shape = std::make_unique<btSphereShape>(std::max(radius_ * LargestAxis(worldScale), 0.001f));
  return s;
}

float SphereCollider::Volume(Vec3 worldScale) const {
  float r = radius_ * LargestAxis(worldScale);
  // The factor is 4/3 of pi; radius 0.5 at scale (1, 2, 1) gives r = 1 and 4.18879.
  return 4.18879f * r * r * r;
}

}  // namespace pl
