/*
 * Holds a body's settings and collects the forces asked of it, while the physics world does the
 * building and stepping. Setting changes are stored, flagged in dirty_ and passed on through
 * BodyChanged. Velocities skip that path: they go straight to the Bullet body when there is one,
 * and the fields answer for them until then. Forces are only summed here, in separate pending
 * totals for forces and impulses.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/Convert.h"
#include "platform/physics/internal/VehicleRaycaster.h"

namespace pl {

using physics_detail::ToBt;
using physics_detail::ToVec;

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnAttached() {
  if (Engine* e = Engine::CurrentOrNull())
    if (PhysicsWorld* w = PhysicsWorld::Of(*e)) w->Register(this);
}

void Rigidbody::MarkDirty() {
  dirty_ = true;
  if (world_) world_->BodyChanged(this);
}

void Rigidbody::SetMass(float kg) {
  mass_ = kg > 0.0f ? kg : 0.001f;
  MarkDirty();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  MarkDirty();
}

void Rigidbody::SetAngularDrag(float drag) {
  angular_drag_ = std::max(drag, 0.0f);
  MarkDirty();
}

void Rigidbody::SetUseGravity(bool on) {
  if (use_gravity_ == on) return;
  use_gravity_ = on;
  MarkDirty();
}

void Rigidbody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  MarkDirty();
}

Vec3 Rigidbody::centerOfMass() const { return com_; }

void Rigidbody::SetCenterOfMass(Vec3 local) {
  explicit_com_ = true;
  com_ = local;
  MarkDirty();
}

void Rigidbody::ResetCenterOfMass() {
  explicit_com_ = false;
  MarkDirty();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  // Bullet places a body's origin at its centre of mass, so no offset is added here. Without a
  // Bullet body, com_ goes through the object's transform instead.
  if (body_) return ToVec(body_->getWorldTransform().getOrigin());
  return transform()->TransformPoint(com_);
}

Vec3 Rigidbody::velocity() const { return body_ ? ToVec(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(Vec3 v) {
  velocity_ = v;
  if (body_) {
    body_->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so it has to be woken for the new velocity to show.
    body_->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const { return body_ ? ToVec(body_->getAngularVelocity()) : angular_velocity_; }

void Rigidbody::SetAngularVelocity(Vec3 w) {
  angular_velocity_ = w;
  if (body_) {
    body_->setAngularVelocity(ToBt(w));
    body_->activate(true);
  }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  // A body turning at (0, 2, 0) adds (0, 0, -6) m/s to a point 3 m along +X from its centre of
  // mass.
  return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: pending_force_ += force; break;
    // Multiplying by the mass turns an acceleration into a force: 2 m/s² on 1000 kg is stored as
    // 2000 N.
    case ForceMode::Acceleration: pending_force_ += force * mass_; break;
    case ForceMode::Impulse: pending_impulse_ += force; break;
    case ForceMode::VelocityChange: pending_impulse_ += force * mass_; break;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (kinematic_) return;
  bool isImpulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  // Acceleration and velocity-change torques scale by the inertia at apply time.
  Vec3 t = torque;
  if ((mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) && body_) {
    btVector3 inv = body_->getInvInertiaDiagLocal();
    // Bullet stores inverse inertia, with 0 for an axis that cannot turn. Such an axis gets no
    // torque, which also avoids dividing by zero.
    Vec3 inertia(inv.x() > 0 ? 1.0f / inv.x() : 0.0f, inv.y() > 0 ? 1.0f / inv.y() : 0.0f,
                 inv.z() > 0 ? 1.0f / inv.z() : 0.0f);
    t = torque * inertia;
  }
  (isImpulse ? pending_angular_impulse_ : pending_torque_) += t;
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  if (kinematic_) return;
  AddForce(force, mode);
  Vec3 arm = worldPoint - worldCenterOfMass();
  // AddForce has already scaled its own copy by the mass, so the torque needs the same scaling
  // here. A push straight through the centre of mass gives a zero cross product and no turn.
  Vec3 f = (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? force * mass_ : force;
  bool isImpulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  (isImpulse ? pending_angular_impulse_ : pending_torque_) += glm::cross(arm, f);
}

}  // namespace pl
