/*
 * Holds a collider's settings and marks its shape dirty when one changes, so the physics world
 * rebuilds it at its next sync and not at once.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/Shape.h"

namespace pl {

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::OnAttached() {
  // With no engine or world yet, nothing happens here; PhysicsWorld::Install registers the
  // colliders that already exist.
  if (Engine* e = Engine::CurrentOrNull())
    if (PhysicsWorld* w = PhysicsWorld::Of(*e)) w->Register(this);
}

void Collider::MarkShapeDirty() {
  dirty_ = true;
  if (world_) world_->ColliderChanged(this);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  MarkShapeDirty();
}

void Collider::SetCenter(Vec3 local) {
  center_ = local;
  MarkShapeDirty();
}

void Collider::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  MarkShapeDirty();
}

void Collider::SetFriction(float friction) {
  friction_ = friction;
  MarkShapeDirty();
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  MarkShapeDirty();
}

}  // namespace pl
