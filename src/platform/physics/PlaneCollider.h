#pragma once

#include "platform/physics/Collider.h"

namespace pl {

// An endless flat ground through the object's position (plus `center`), facing the object's up.
class PlaneCollider : public Collider {
 protected:
  std::unique_ptr<physics_detail::Shape> CreateShape(Vec3 worldScale) const override;
  float Volume(Vec3) const override { return 0.0f; }
};

}  // namespace pl
