#pragma once

#include "platform/physics/Collider.h"

namespace pl {

// A sphere of `radius` metres around `center`, scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<physics_detail::Shape> CreateShape(Vec3 worldScale) const override;
  float Volume(Vec3 worldScale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace pl
