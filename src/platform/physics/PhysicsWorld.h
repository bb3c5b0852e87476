#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/EngineSystem.h"
#include "platform/engine/Math.h"

namespace pl {

class Collider;
class Engine;
class Rigidbody;
class WheelCollider;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

// The engine's physics: a Bullet world stepped at every fixed step, after FixedUpdate. Each
// step moves bodies that code moved, steps Bullet once, writes the bodies' poses back to their
// transforms, then reports trigger enters and exits to the behaviours of both objects (and of
// the object that carries the other collider's Rigidbody).
class PhysicsWorld : public EngineSystem {
 public:
  // The engine's world, made and registered (as system and service) on first call.
  static PhysicsWorld& Install(Engine& engine);
  // The engine's world, or null before Install.
  static PhysicsWorld* Of(const Engine& engine);

  ~PhysicsWorld() override;

  Vec3 gravity() const;
  void SetGravity(Vec3 g);

  // Layers are the objects' `layer` (0 to 31). Colliders of ignored layer pairs neither touch
  // nor trigger each other; everything collides by default.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Closest solid (non-trigger) collider hit by a ray within maxDistance metres.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
               uint32_t layerMask = 0xffffffffu);

  int stepCount() const { return step_count_; }

  void PhysicsStep(Engine& engine, float dt) override;
  void AfterFixedSteps(Engine& engine) override;
  void Destroying(Object* object) override;

  // Called by the components themselves.
  void Register(Collider* collider);
  void Register(Rigidbody* body);
  void ColliderChanged(Collider* collider);
  void BodyChanged(Rigidbody* body);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  explicit PhysicsWorld(Engine& engine);
  void Sync();
  void BuildBody(Rigidbody* body);
  void ClearBody(Rigidbody* body, bool keepState);
  void BuildColliderObject(Collider* collider);
  void ClearColliderObject(Collider* collider);
  void PushPoses();
  // Puts bodies that show an in-between pose back on their stepped pose, unless code moved them.
  void RestoreShownPoses();
  void ApplyWheelInputs(float dt);
  void PullPoses(float dt);
  void ReportContacts();
  void ReportTriggers();
  void Unregister(Collider* collider);
  void Unregister(Rigidbody* body);

  std::unique_ptr<Impl> impl_;
  int step_count_ = 0;
};

}  // namespace pl
