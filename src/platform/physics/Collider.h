#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class btCollisionObject;

namespace pl {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct Shape;
}

// A shape on a scene object. Under a Rigidbody (on the same object or a parent) it moves with
// that body; otherwise it stays where its object is. A trigger reports the colliders that enter
// and leave it (OnTriggerEnter/OnTriggerExit) and pushes nothing.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  // Offset of the shape in the object's local space.
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 local);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Surface friction coefficient and restitution (0 no bounce, 1 full bounce).
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The body this collider moves with, once the world has placed it; null when static.
  Rigidbody* attachedRigidbody() const { return owner_; }

 protected:
  void OnAttached() override;
  // Tells the world the shape changed; it is rebuilt before the next step.
  void MarkShapeDirty();
  // The shape in the object's frame with the object's world scale applied; null for none.
  virtual std::unique_ptr<physics_detail::Shape> CreateShape(Vec3 worldScale) const = 0;
  // Volume for the automatic centre of mass, at the given world scale.
  virtual float Volume(Vec3 worldScale) const = 0;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  PhysicsWorld* world_ = nullptr;
  Rigidbody* owner_ = nullptr;
  std::unique_ptr<physics_detail::Shape> shape_;
  btCollisionObject* object_ = nullptr;  // static and trigger colliders have their own object
  uint64_t seq_ = 0;
  bool trigger_ = false;
  bool enabled_ = true;
  bool dirty_ = true;
  bool in_sim_ = false;
  bool static_ = false;  // scenery without a body: its pose is read only after hierarchy changes
  int layer_ = 0;
  Vec3 center_{0.0f};
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;
  Vec3 pose_pos_{0.0f};
  Quat pose_rot_{1, 0, 0, 0};
  uint64_t pose_stamp_ = 0;  // the transform's world stamp when the pose was last given to Bullet
};

}  // namespace pl
