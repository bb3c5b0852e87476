/*
 * Gives the plane collider a Bullet static plane, facing local +Y through the local origin
 * whatever the scale.
 */
#include "platform/physics/PlaneCollider.h"

#include "platform/physics/internal/Shape.h"

namespace pl {

std::unique_ptr<physics_detail::Shape> PlaneCollider::CreateShape(Vec3) const {
  auto s = std::make_unique<physics_detail::Shape>();
  s->shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
  return s;
}

}  // namespace pl
