#pragma once

#include "platform/physics/Collider.h"

namespace pl {

// One wheel of a vehicle. Its object's position is the top of the suspension: the wheel centre
// hangs up to `suspensionDistance` below it along the body's down axis. The wheels below one
// Rigidbody form one raycast vehicle; the inputs are read at every physics step.
class WheelCollider : public Collider {
 public:
  float radius = 0.35f;  // metres
  float suspensionDistance = 0.2f;  // metres of travel below the mount
  // Spring rate per kilogram of body mass (N/m/kg) and the damping rates when the spring
  // compresses and when it extends.
  float suspensionStiffness = 20.0f;
  float suspensionCompressionDamping = 4.4f;
  float suspensionRelaxationDamping = 2.3f;
  float maxSuspensionForce = 60000.0f;  // newtons
  // Tyre grip: how far the wheel's load can push before it slides (about a friction coefficient).
  float frictionSlip = 1.5f;
  // How much of the side force rolls the body (0 none, 1 all).
  float rollInfluence = 0.1f;

  float steerAngle = 0.0f;  // degrees, positive turns right
  float motorTorque = 0.0f;  // newton metres, positive drives forward
  float brakeTorque = 0.0f;  // newton metres, at or above zero

  // Revolutions per minute, negative when rolling backwards.
  float rpm() const { return rpm_; }
  bool isGrounded() const { return grounded_; }
  // Where the visible wheel is: its centre, and its rotation with steering and roll.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  // World contact point and ground normal of the last step, when grounded.
  Vec3 contactPoint() const { return contact_point_; }
  Vec3 contactNormal() const { return contact_normal_; }
  // How much the tyre slides on the ground: 0 gripping, 1 sliding fully (0 in the air).
  float slip() const { return slip_; }
  // Metres per second the suspension moves (bumps, kerbs); positive compressing.
  float suspensionSpeed() const { return suspension_speed_; }

 protected:
  std::unique_ptr<physics_detail::Shape> CreateShape(Vec3) const override;
  float Volume(Vec3) const override { return 0.0f; }

 private:
  friend class PhysicsWorld;
  int index_ = -1;  // wheel index in the body's vehicle
  Vec3 mount_local_{0.0f};  // in the body object's space
  float rpm_ = 0.0f;
  float spin_ = 0.0f;  // radians rolled
  float suspension_length_ = 0.0f;
  bool grounded_ = false;
  float slip_ = 0.0f;
  float suspension_speed_ = 0.0f;
  Vec3 contact_point_{0.0f};
  Vec3 contact_normal_{0.0f, 1.0f, 0.0f};
};

}  // namespace pl
