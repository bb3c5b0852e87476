#pragma once

#include "platform/physics/Collider.h"

namespace pl {

// A box of `size` metres (full extents, before the object's scale) around `center`.
class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void SetSize(Vec3 size);

 protected:
  std::unique_ptr<physics_detail::Shape> CreateShape(Vec3 worldScale) const override;
  float Volume(Vec3 worldScale) const override;

 private:
  Vec3 size_{1.0f};
};

}  // namespace pl
