#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class btRigidBody;
class btCompoundShape;
class btRaycastVehicle;

namespace pl {

class Collider;
class PhysicsWorld;
class WheelCollider;
namespace physics_detail {
class VehicleRaycaster;
struct Access;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Makes its object (and the colliders below it) a simulated body. The object's transform and
// the body follow each other: the world writes the body's pose to the transform after each
// step, and a transform moved by code moves the body before the next one. Four wheel colliders
// below a body make it a raycast vehicle.
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Kilograms; values at or below zero are taken as 0.001.
  float mass() const { return mass_; }
  void SetMass(float kg);
  // Linear and angular drag per second: each step scales the velocity by (1 - drag * dt).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angular_drag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return use_gravity_; }
  void SetUseGravity(bool on);
  // A kinematic body is moved only by its transform and pushes dynamic bodies aside.
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);

  // Centre of mass in the object's local space. Until set, it is the volume-weighted centre
  // of the body's colliders.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  // Metres per second, world space.
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  // Radians per second, world space.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  // Velocity of a world point moving with the body.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // Forces act during the next physics step only.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

  // Newton seconds: the largest impulse a solid contact (another body, a wall) gave this body in
  // the last physics step; 0 when it touched nothing.
  float contactImpulse() const { return contact_impulse_; }

  // The solid colliders that make up the body and its wheels, as of the last physics step.
  const std::vector<Collider*>& colliders() const { return shapes_; }
  const std::vector<WheelCollider*>& wheels() const { return wheels_; }

 protected:
  void OnAttached() override;

 private:
  friend class PhysicsWorld;
  friend class WheelCollider;
  friend struct physics_detail::Access;
  void MarkDirty();

  PhysicsWorld* world_ = nullptr;
  btRigidBody* body_ = nullptr;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  std::unique_ptr<physics_detail::VehicleRaycaster> raycaster_;
  std::vector<Collider*> shapes_;  // compound children in child order
  std::vector<WheelCollider*> wheels_;
  uint64_t seq_ = 0;
  bool dirty_ = true;
  bool in_sim_ = false;
  int layer_ = 0;

  float contact_impulse_ = 0.0f;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool kinematic_ = false;
  bool explicit_com_ = false;
  Vec3 com_{0.0f};
  Vec3 velocity_{0.0f};
  Vec3 angular_velocity_{0.0f};
  Vec3 pending_force_{0.0f}, pending_torque_{0.0f};
  Vec3 pending_impulse_{0.0f}, pending_angular_impulse_{0.0f};
  Vec3 pose_pos_{0.0f};
  Quat pose_rot_{1, 0, 0, 0};
  // The pose before the last step, and the in-between pose shown this frame (when `shown_`).
  Vec3 prev_pos_{0.0f};
  Quat prev_rot_{1, 0, 0, 0};
  Vec3 shown_pos_{0.0f};
  Quat shown_rot_{1, 0, 0, 0};
  bool shown_ = false;
};

}  // namespace pl
