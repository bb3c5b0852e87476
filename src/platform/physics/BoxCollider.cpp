/*
 * Builds a Bullet box from a size and world scale, using absolute values so that mirrored scales
 * work.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/physics/internal/Convert.h"
#include "platform/physics/internal/Shape.h"

namespace pl {

void BoxCollider::SetSize(Vec3 size) {
  size_ = glm::abs(size);
  MarkShapeDirty();
}

std::unique_ptr<physics_detail::Shape> BoxCollider::CreateShape(Vec3 worldScale) const {
  auto s = std::make_unique<physics_detail::Shape>();
  // Bullet takes half extents: size 2 at scale 3 gives 3. The floor keeps a flat box from having
  // zero thickness.
  Vec3 half = glm::max(size_ * glm::abs(worldScale) * 0.5f, Vec3(0.001f));
  s->shape = std::make_unique<btBoxShape>(physics_detail::ToBt(half));
  return s;
}

float BoxCollider::Volume(Vec3 worldScale) const {
  Vec3 e = size_ * glm::abs(worldScale);
  return e.x * e.y * e.z;
}

}  // namespace pl
