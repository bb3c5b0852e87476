#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/internal/Convert.h"
#include "platform/physics/internal/LandShape.h"
#include "platform/physics/internal/ObjectKind.h"
#include "platform/physics/internal/Shape.h"
#include "platform/physics/internal/VehicleRaycaster.h"
#include "platform/physics/internal/WorldImpl.h"

namespace pl {

using physics_detail::ToBt;
using physics_detail::ToQuat;
using physics_detail::ToVec;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Bullet multiplies velocity by (1 - damping)^dt, so this makes it fall as e^(-drag * t). A drag
// of 1 gives 0.632, and a negative drag is clamped to no damping.
float DampingOf(float drag) { return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f); }

// The mask keeps the shift within 32 bits, so layer 33 shares the bit of layer 1.
int GroupOf(int layer) { return static_cast<int>(1u << (layer & 31)); }

bool WantsSim(const Collider* c) { return c->alive() && c->enabled() && c->gameObject()->activeInHierarchy(); }

// The collider behind a contact or ray hit on a Bullet object; `child` is the compound child index.
Collider* ColliderAt(const btCollisionObject* o, int child) {
  if (Collider* c = physics_detail::ColliderOf(o)) return c;
  if (Rigidbody* b = physics_detail::BodyOf(o)) {
    if (child >= 0 && static_cast<size_t>(child) < b->colliders().size()) return b->colliders()[child];
    // With a single collider the answer is clear even when the index is -1 or past the list.
    if (b->colliders().size() == 1) return b->colliders().front();
  }
  return nullptr;
}

// A collider's world pose, without building matrices for objects at the root.
void WorldPose(const Transform* t, Vec3 local, Vec3& pos, Quat& rot) {
  rot = t->rotation();
  // At the root the local pose is the world pose, so scale, rotation and offset are applied
  // directly.
  if (!t->parent()) pos = t->localPosition + t->localRotation * (t->localScale * local);
  else pos = local == Vec3(0.0f) ? t->position() : t->TransformPoint(local);
}

void Notify(GameObject* go, Collider* other, bool enter) {
  for (Behaviour* b : go->GetComponents<Behaviour>()) {
    if (!b->isActiveAndEnabled()) continue;
    if (enter) b->OnTriggerEnter(other);
    else b->OnTriggerExit(other);
  }
}

}  // namespace

PhysicsWorld& PhysicsWorld::Install(Engine& engine) {
  if (PhysicsWorld* w = engine.Service<PhysicsWorld>()) return *w;
  auto* w = new PhysicsWorld(engine);
  // The engine owns the world from here on; the service entry is a plain pointer to it.
  engine.AdoptSystem(std::unique_ptr<EngineSystem>(w));
  engine.SetService<PhysicsWorld>(w);
  // Components made before the world joins it now, in the order they were made.
  for (GameObject* go : engine.AllObjects())
    for (const auto& c : go->components()) {
      if (auto* col = dynamic_cast<Collider*>(c.get())) w->Register(col);
      else if (auto* body = dynamic_cast<Rigidbody*>(c.get())) w->Register(body);
    }
  return *w;
}

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) { return engine.Service<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()) {
  impl_->engine = &engine;
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
  impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->world.setForceUpdateAllAabbs(false);
  physics_detail::UseLandContacts(impl_->dispatcher);
  for (uint32_t& m : impl_->masks) m = 0xffffffffu;
}

PhysicsWorld::~PhysicsWorld() {
  // Bodies go first because their compounds point at the colliders' shapes. Clearing the back
  // pointers keeps components that outlive the world from calling into it.
  for (Rigidbody* b : impl_->bodies) {
    ClearBody(b, false);
    b->world_ = nullptr;
  }
  for (Collider* c : impl_->colliders) {
    ClearColliderObject(c);
    c->world_ = nullptr;
    c->owner_ = nullptr;
  }
}

Vec3 PhysicsWorld::gravity() const { return ToVec(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->world.setGravity(ToBt(g));
  for (Rigidbody* b : impl_->bodies)
    if (b->body_ && !b->use_gravity_) b->body_->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning("IgnoreLayerCollision needs layers 0 to 31");
    return;
  }
  // Both masks change together, so the rule holds in either order and GetIgnoreLayerCollision
  // needs to read only one. Ignoring layers 3 and 5 clears bit 5 in masks[3] and bit 3 in
  // masks[5].
  uint32_t ba = 1u << a, bb = 1u << b;
  if (ignore) {
    impl_->masks[a] &= ~bb;
    impl_->masks[b] &= ~ba;
  } else {
    impl_->masks[a] |= bb;
    impl_->masks[b] |= ba;
  }
  // Filters are set when objects join Bullet: rebuild everything with the new ones.
  for (Collider* c : impl_->colliders) c->dirty_ = true;
  for (Rigidbody* body : impl_->bodies) body->dirty_ = true;
  impl_->any_dirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->masks[a] & (1u << b)) == 0;
}

void PhysicsWorld::Register(Collider* c) {
  if (c->world_) return;
  c->world_ = this;
  // The number follows registration order and gives trigger pairs an order that does not depend on
  // addresses.
  c->seq_ = impl_->next_seq++;
  c->dirty_ = true;
  impl_->colliders.push_back(c);
  // A new collider has no owner yet; structure_dirty makes Sync look for one.
  impl_->structure_dirty = impl_->any_dirty = true;
}

void PhysicsWorld::Register(Rigidbody* b) {
  if (b->world_) return;
  b->world_ = this;
  b->seq_ = impl_->next_seq++;
  b->dirty_ = true;
  impl_->bodies.push_back(b);
  impl_->structure_dirty = impl_->any_dirty = true;
}

// Only lets Sync past its early return; MarkShapeDirty has already marked the collider itself.
void PhysicsWorld::ColliderChanged(Collider*) { impl_->any_dirty = true; }
void PhysicsWorld::BodyChanged(Rigidbody*) { impl_->any_dirty = true; }

void PhysicsWorld::Destroying(Object* object) {
  if (auto* c = dynamic_cast<Collider*>(object)) Unregister(c);
  else if (auto* b = dynamic_cast<Rigidbody*>(object)) Unregister(b);
}

void PhysicsWorld::Unregister(Collider* c) {
  if (c->world_ != this) return;
  ClearColliderObject(c);
  if (c->owner_) {
    // The compound still points at this collider's shape: take the body apart now.
    ClearBody(c->owner_, true);
    c->owner_->dirty_ = true;
  }
  c->shape_.reset();
  std::erase(impl_->colliders, c);
  // Drops the pairs without an exit event, so ReportTriggers never meets a pointer to the
  // destroyed collider.
  std::erase_if(impl_->overlaps, [c](const Impl::Pair& p) { return p.a == c || p.b == c; });
  c->world_ = nullptr;
  c->owner_ = nullptr;
  impl_->any_dirty = true;
}

void PhysicsWorld::Unregister(Rigidbody* b) {
  if (b->world_ != this) return;
  ClearBody(b, false);
  std::erase(impl_->bodies, b);
  for (Collider* c : impl_->colliders)
    if (c->owner_ == b) {
      c->owner_ = nullptr;
      c->dirty_ = true;
    }
  b->world_ = nullptr;
  impl_->structure_dirty = impl_->any_dirty = true;
}

void PhysicsWorld::ClearColliderObject(Collider* c) {
  impl_->unmarked_dirty = true;
  if (c->object_) {
    impl_->world.removeCollisionObject(c->object_);
    delete c->object_;
    c->object_ = nullptr;
  }
  c->static_ = false;
  if (!c->owner_ || c->isTrigger()) c->shape_.reset();
}

void PhysicsWorld::ClearBody(Rigidbody* b, bool keepState) {
  // The vehicle refers to both the raycaster and the body, so it is destroyed before them.
  if (b->vehicle_) {
    b->vehicle_.reset();
    b->raycaster_.reset();
  }
  if (b->body_) {
    // Saves the current velocities so that BuildBody can give them to the replacement body and a
    // rebuild does not stop it in mid-motion.
    if (keepState) {
      b->velocity_ = ToVec(b->body_->getLinearVelocity());
      b->angular_velocity_ = ToVec(b->body_->getAngularVelocity());
    }
    impl_->world.removeRigidBody(b->body_);
    delete b->body_;
    b->body_ = nullptr;
  }
  // The compound goes before the child shapes it points to.
  b->compound_.reset();
  for (Collider* c : b->shapes_) c->shape_.reset();
  b->shapes_.clear();
  // An index of -1 marks a wheel that belongs to no vehicle.
  for (WheelCollider* w : b->wheels_) w->index_ = -1;
  b->wheels_.clear();
}

void PhysicsWorld::BuildColliderObject(Collider* c) {
  Transform* t = c->transform();
  c->shape_ = c->CreateShape(t->lossyScale());
  if (!c->shape_) return;
  Vec3 pos;
  Quat rot;
  WorldPose(t, c->center_, pos, rot);
  auto* o = new btCollisionObject();
  o->setCollisionShape(c->shape_->shape.get());
  o->setWorldTransform(ToBt(pos, rot));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  o->setUserPointer(c);
  o->setUserIndex(physics_detail::kColliderObject);
  o->setFriction(c->friction_);
  o->setRestitution(c->bounciness_);
  int flags = o->getCollisionFlags();
  if (c->trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (c->owner_) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    for (Transform* up = t; up && !c->static_; up = up->parent()) c->static_ = up->gameObject()->isStatic;
    // Scenery sleeps: Bullet then skips its bounds every step. Bodies still collide with it,
    // and PushPoses refreshes its bounds itself when game code moves it (an object marked
    // static only after a hierarchy change).
    o->setActivationState(ISLAND_SLEEPING);
  }
  o->setCollisionFlags(flags);
  int layer = c->gameObject()->layer & 31;
  impl_->world.addCollisionObject(o, GroupOf(layer), static_cast<int>(impl_->masks[layer]));
  impl_->world.updateSingleAabb(o);
  impl_->unmarked_dirty = true;
  c->object_ = o;
  c->pose_pos_ = pos;
  c->pose_rot_ = rot;
  c->pose_stamp_ = t->worldStamp();
}

void PhysicsWorld::BuildBody(Rigidbody* b) {
  Transform* t = b->transform();
  Vec3 objPos = t->position();
  Quat objRot = t->rotation();
  Quat invRot = glm::inverse(objRot);

  struct Child {
    Collider* c;
    Vec3 pos;
    Quat rot;
    float volume;
  };
  std::vector<Child> children;
  for (Collider* c : impl_->colliders) {
    if (c->owner_ != b || !c->in_sim_) continue;
    Transform* ct = c->transform();
    if (auto* w = dynamic_cast<WheelCollider*>(c)) {
      w->mount_local_ = invRot * (ct->TransformPoint(c->center_) - objPos);
      b->wheels_.push_back(w);
      continue;
    }
    if (c->trigger_) continue;
    Vec3 scale = ct->lossyScale();
    c->shape_ = c->CreateShape(scale);
    if (!c->shape_) continue;
    children.push_back({c, invRot * (ct->TransformPoint(c->center_) - objPos), invRot * ct->rotation(), c->Volume(scale)});
  }

  if (!b->explicit_com_) {
    Vec3 sum(0.0f);
    float total = 0.0f;
    for (const Child& ch : children) {
      sum += ch.pos * ch.volume;
      total += ch.volume;
    }
    b->com_ = total > 0.0f ? sum / total : Vec3(0.0f);
  }
  Vec3 com = b->com_;

  btCollisionShape* shape = &impl_->empty_shape;
  if (!children.empty()) {
    b->compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
    for (const Child& ch : children) {
      b->compound_->addChildShape(ToBt(ch.pos - com, ch.rot), ch.c->shape_->shape.get());
      b->shapes_.push_back(ch.c);
    }
    shape = b->compound_.get();
  }

  btVector3 inertia(0, 0, 0);
  float mass = b->kinematic_ ? 0.0f : b->mass_;
  if (mass > 0.0f) {
    if (b->compound_) b->compound_->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = ToBt(objPos + objRot * com, objRot);
  info.m_linearDamping = DampingOf(b->drag_);
  info.m_angularDamping = DampingOf(b->angular_drag_);
  info.m_friction = children.empty() ? 0.6f : children.front().c->friction_;
  info.m_restitution = children.empty() ? 0.0f : children.front().c->bounciness_;
  auto* body = new btRigidBody(info);
  body->setUserPointer(b);
  body->setUserIndex(physics_detail::kBodyObject);
  if (b->kinematic_) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setLinearVelocity(ToBt(b->velocity_));
    body->setAngularVelocity(ToBt(b->angular_velocity_));
  }
  if (!b->use_gravity_) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  int layer = b->gameObject()->layer & 31;
  impl_->world.addRigidBody(body, GroupOf(layer), static_cast<int>(impl_->masks[layer]));
  if (!b->use_gravity_) body->setGravity(btVector3(0, 0, 0));
  b->body_ = body;
  b->pose_pos_ = t->position();
  b->pose_rot_ = t->rotation();

  if (b->wheels_.empty() || b->kinematic_) return;
  b->raycaster_ = std::make_unique<physics_detail::VehicleRaycaster>(&impl_->world, body);
  btRaycastVehicle::btVehicleTuning tuning;
  b->vehicle_ = std::make_unique<btRaycastVehicle>(tuning, body, b->raycaster_.get());
  b->raycaster_->SetVehicle(b->vehicle_.get());
  b->vehicle_->setCoordinateSystem(0, 1, 2);
  for (size_t i = 0; i < b->wheels_.size(); ++i) {
    WheelCollider* w = b->wheels_[i];
    btWheelInfo& wi = b->vehicle_->addWheel(ToBt(w->mount_local_ - com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            w->suspensionDistance, w->radius, tuning, w->mount_local_.z > com.z);
    wi.m_rotation = w->spin_;
    w->index_ = static_cast<int>(i);
  }
  body->setActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::Sync() {
  Impl& m = *impl_;
  auto ownerOf = [this](Transform* t) -> Rigidbody* {
    for (; t; t = t->parent())
      for (const auto& component : t->gameObject()->components())  // without a list per object
        if (component->alive() && detail::MayBe<Rigidbody>(*component))
          if (auto* b = dynamic_cast<Rigidbody*>(component.get()); b && b->world_ == this) return b;
    return nullptr;
  };
  // Activity changes only with the hierarchy and layers only when one is set; a collider's own
  // switches mark it dirty themselves. Between such changes there is nothing to read here.
  const bool activityMayDiffer = m.engine->hierarchyVersion() != m.hierarchy_seen;
  const bool layersMayDiffer = ObjectLayer::changes() != m.layers_seen;
  m.hierarchy_seen = m.engine->hierarchyVersion();
  m.layers_seen = ObjectLayer::changes();
  if (activityMayDiffer) m.recheck_static = true;
  if (activityMayDiffer || layersMayDiffer) {
    for (Collider* c : m.colliders)
      if ((activityMayDiffer && WantsSim(c) != c->in_sim_) || (c->gameObject()->layer & 31) != c->layer_) {
        c->dirty_ = true;
        m.any_dirty = true;
      }
    for (Rigidbody* b : m.bodies)
      if ((activityMayDiffer && b->gameObject()->activeInHierarchy() != b->in_sim_) ||
          (b->gameObject()->layer & 31) != b->layer_) {
        b->dirty_ = true;
        m.any_dirty = m.structure_dirty = true;
      }
  }
  if (!m.any_dirty) return;
  m.any_dirty = false;

  if (m.structure_dirty) {
    m.structure_dirty = false;
    for (Collider* c : m.colliders) {
      Rigidbody* owner = ownerOf(c->transform());
      if (owner == c->owner_) continue;
      ClearColliderObject(c);
      if (c->owner_) {
        ClearBody(c->owner_, true);
        c->owner_->dirty_ = true;
      }
      if (owner) owner->dirty_ = true;
      c->owner_ = owner;
      c->dirty_ = true;
    }
  }

  for (Collider* c : m.colliders) {
    if (!c->dirty_) continue;
    c->dirty_ = false;
    ClearColliderObject(c);
    if (c->owner_) c->owner_->dirty_ = true;
    c->in_sim_ = WantsSim(c);
    c->layer_ = c->gameObject()->layer & 31;
    if (!c->in_sim_ || dynamic_cast<WheelCollider*>(c)) continue;
    if (c->owner_ && !c->trigger_) continue;  // part of the owner's compound
    BuildColliderObject(c);
  }

  for (Rigidbody* b : m.bodies) {
    if (!b->dirty_) continue;
    b->dirty_ = false;
    ClearBody(b, true);
    b->in_sim_ = b->gameObject()->activeInHierarchy();
    b->layer_ = b->gameObject()->layer & 31;
    if (b->in_sim_) BuildBody(b);
  }
}

void PhysicsWorld::PushPoses() {
  for (Rigidbody* b : impl_->bodies) {
    btRigidBody* body = b->body_;
    if (!body) continue;
    Transform* t = b->transform();
    Vec3 p = t->position();
    Quat r = t->rotation();
    bool inBetween = b->shown_ && p == b->shown_pos_ && r == b->shown_rot_;
    if (!inBetween && (p != b->pose_pos_ || r != b->pose_rot_)) {
      btTransform tr = ToBt(p + r * b->com_, r);
      body->setWorldTransform(tr);
      body->setInterpolationWorldTransform(tr);
      body->activate(true);
      b->pose_pos_ = p;
      b->pose_rot_ = r;
    }
    if (!b->kinematic_) {
      if (b->pending_force_ != Vec3(0.0f)) body->applyCentralForce(ToBt(b->pending_force_));
      if (b->pending_torque_ != Vec3(0.0f)) body->applyTorque(ToBt(b->pending_torque_));
      if (b->pending_impulse_ != Vec3(0.0f)) body->applyCentralImpulse(ToBt(b->pending_impulse_));
      if (b->pending_angular_impulse_ != Vec3(0.0f)) body->applyTorqueImpulse(ToBt(b->pending_angular_impulse_));
      if (b->pending_force_ != Vec3(0.0f) || b->pending_impulse_ != Vec3(0.0f)) body->activate(true);
    }
    b->pending_force_ = b->pending_torque_ = b->pending_impulse_ = b->pending_angular_impulse_ = Vec3(0.0f);
  }
  const bool all = impl_->recheck_static;
  impl_->recheck_static = false;
  if (impl_->unmarked_dirty) {
    impl_->unmarked_dirty = false;
    impl_->unmarked.clear();
    for (Collider* c : impl_->colliders)
      if (c->object_ && !c->static_) impl_->unmarked.push_back(c);
  }
  for (Collider* c : all ? impl_->colliders : impl_->unmarked) {
    btCollisionObject* o = c->object_;
    if (!o || (c->static_ && !all)) continue;
    uint64_t stamp = c->transform()->worldStamp();
    if (stamp == c->pose_stamp_) continue;
    c->pose_stamp_ = stamp;
    Vec3 p;
    Quat r;
    WorldPose(c->transform(), c->center_, p, r);
    if (p == c->pose_pos_ && r == c->pose_rot_) continue;
    o->setWorldTransform(ToBt(p, r));
    o->setInterpolationWorldTransform(o->getWorldTransform());
    impl_->world.updateSingleAabb(o);
    c->pose_pos_ = p;
    c->pose_rot_ = r;
  }
}

void PhysicsWorld::ApplyWheelInputs(float dt) {
  for (Rigidbody* b : impl_->bodies) {
    btRaycastVehicle* v = b->vehicle_.get();
    if (!v) continue;
    int n = v->getNumWheels();
    btVector3 vel = b->body_->getLinearVelocity();
    for (WheelCollider* w : b->wheels_) {
      btWheelInfo& wi = v->getWheelInfo(w->index_);
      // The floor keeps the torque divisions below from dividing by zero.
      float radius = std::max(w->radius, 0.01f);
      wi.m_wheelsRadius = radius;
      wi.m_suspensionRestLength1 = std::max(w->suspensionDistance, 0.0f);
      // Bullet takes the travel in centimetres: 0.3 metres becomes 30.
      wi.m_maxSuspensionTravelCm = std::max(w->suspensionDistance, 0.0f) * 100.0f;
      wi.m_suspensionStiffness = w->suspensionStiffness;
      wi.m_wheelsDampingCompression = w->suspensionCompressionDamping;
      wi.m_wheelsDampingRelaxation = w->suspensionRelaxationDamping;
      wi.m_maxSuspensionForce = w->maxSuspensionForce;
      wi.m_frictionSlip = w->frictionSlip;
      wi.m_rollInfluence = w->rollInfluence;
      v->setSteeringValue(glm::radians(w->steerAngle), w->index_);

      // Torque over radius is the force at the ground: 300 on a radius of 0.3 gives 1000.
      float drive = w->motorTorque / radius;
      float brake = std::max(w->brakeTorque, 0.0f) / radius;
      if (brake > 0.0f && drive != 0.0f) {
        // Bullet drops the brake while a drive force acts, so the brake joins the drive force,
        // against the wheel's rolling direction and never more than it takes to stop.
        btVector3 fwd = v->getForwardVector().rotate(btVector3(0, 1, 0), glm::radians(w->steerAngle));
        float vf = vel.dot(fwd);
        // The force that stops this wheel's share of the mass within one step. With 1200 kg, 4
        // wheels, 2 m/s and a step of 0.02 s it is 30000. A brake of 5000 is below that, so a
        // drive of 1000 becomes -4000.
        float stop = std::fabs(vf) * b->mass_ / (static_cast<float>(n) * dt);
        drive -= std::copysign(std::min(brake, stop), vf);
        brake = 0.0f;
      }
      v->applyEngineForce(drive, w->index_);
      // Bullet takes the brake as an impulse per step, so the force is multiplied by dt, while the
      // engine force is passed as a force.
      v->setBrake(brake * dt, w->index_);
    }
    // Run before the step rather than as a Bullet action after it, so the wheel impulses are in
    // the velocity the step integrates and a car at rest reads zero velocity afterwards.
    v->updateVehicle(dt);
  }
}

void PhysicsWorld::PullPoses(float dt) {
  for (Rigidbody* b : impl_->bodies) {
    btRigidBody* body = b->body_;
    // Kinematic bodies are moved by their transforms, so there is nothing to read back.
    if (!body || b->kinematic_) continue;
    const btTransform& tr = body->getWorldTransform();
    Quat r = ToQuat(tr.getRotation());
    Vec3 p = ToVec(tr.getOrigin()) - r * b->com_;
    Transform* t = b->transform();
    // Keeps the pose before this step as the starting point for the blend in AfterFixedSteps.
    b->prev_pos_ = b->pose_pos_;
    b->prev_rot_ = b->pose_rot_;
    b->shown_ = false;
    t->SetPositionAndRotation(p, r);
    // Reads the pose back from the transform, since conversion through a parent can round it and
    // later checks compare exactly.
    b->pose_pos_ = t->position();
    b->pose_rot_ = t->rotation();
    if (!b->vehicle_) continue;
    for (WheelCollider* w : b->wheels_) {
      btWheelInfo& wi = b->vehicle_->getWheelInfo(w->index_);
      float turned = wi.m_rotation - w->spin_;
      // A turn of 0.5 radians in 0.02 s is 25 radians per second, or about 239 rpm.
      w->rpm_ = turned / dt / kTwoPi * 60.0f;
      // Keep the angle small so the turn of one step stays exact over long drives.
      wi.m_rotation = std::remainder(wi.m_rotation, kTwoPi);
      w->spin_ = wi.m_rotation;
      w->grounded_ = wi.m_raycastInfo.m_isInContact;
      w->suspension_length_ = wi.m_raycastInfo.m_suspensionLength;
      w->contact_point_ = ToVec(wi.m_raycastInfo.m_contactPointWS);
      w->contact_normal_ = ToVec(wi.m_raycastInfo.m_contactNormalWS);
      // Bullet's skid value is 1 at full grip, so 0.3 gives a slip of 0.7. A wheel in the air
      // reports none.
      w->slip_ = w->grounded_ ? std::clamp(1.0f - static_cast<float>(wi.m_skidInfo), 0.0f, 1.0f) : 0.0f;
      w->suspension_speed_ = static_cast<float>(wi.m_suspensionRelativeVelocity);
    }
  }
}

void PhysicsWorld::ReportContacts() {
  for (Rigidbody* b : impl_->bodies) b->contact_impulse_ = 0.0f;
  int count = impl_->dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* man = impl_->dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) continue;
    float sum = 0.0f;
    for (int k = 0; k < man->getNumContacts(); ++k) sum += static_cast<float>(man->getContactPoint(k).getAppliedImpulse());
    // Keeps the strongest single manifold and not the total: sums of 7 and 5 leave 7.
    for (const btCollisionObject* o : {o0, o1})
      if (Rigidbody* b = physics_detail::BodyOf(o)) b->contact_impulse_ = std::max(b->contact_impulse_, sum);
  }
}

void PhysicsWorld::ReportTriggers() {
  Impl& m = *impl_;
  m.scratch.clear();
  int count = m.dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    // Keeps only pairs in which at least one side is a trigger.
    if (o0->hasContactResponse() && o1->hasContactResponse()) continue;
    for (int k = 0; k < man->getNumContacts(); ++k) {
      const btManifoldPoint& pt = man->getContactPoint(k);
      // Bullet also stores points that are close but not touching; a positive distance is a gap.
      if (pt.getDistance() > 0.0f) continue;
      Collider* a = ColliderAt(o0, pt.m_index0);
      Collider* b = ColliderAt(o1, pt.m_index1);
      if (!a || !b || a == b) continue;
      // Puts the older collider first, so the same two colliders form the same pair whichever side
      // Bullet lists first.
      if (a->seq_ > b->seq_) std::swap(a, b);
      m.scratch.push_back({a, b, a->seq_, b->seq_});
    }
  }
  // set_difference needs sorted input, and unique folds several contact points into one pair. The
  // swap below makes this the sorted list for the next step.
  std::sort(m.scratch.begin(), m.scratch.end());
  m.scratch.erase(std::unique(m.scratch.begin(), m.scratch.end()), m.scratch.end());

  struct Event {
    // The handlers can destroy colliders, so events hold Refs, which are looked up again before
    // each side is told.
    Ref<Collider> a, b;
    bool enter;
  };
  std::vector<Event> events;
  std::vector<Impl::Pair> gone;
  // Old pairs missing now are exits, new pairs missing before are entries. Going from {AB, AC} to
  // {AB, BD} gives an exit for AC, then an entry for BD.
  std::set_difference(m.overlaps.begin(), m.overlaps.end(), m.scratch.begin(), m.scratch.end(), std::back_inserter(gone));
  for (const auto& p : gone) events.push_back({p.a, p.b, false});
  std::vector<Impl::Pair> came;
  std::set_difference(m.scratch.begin(), m.scratch.end(), m.overlaps.begin(), m.overlaps.end(), std::back_inserter(came));
  for (const auto& p : came) events.push_back({p.a, p.b, true});
  // Swapped before any handler runs, so a collider unregistered by one is removed from the current
  // list.
  m.overlaps.swap(m.scratch);
  if (events.empty()) return;

  auto side = [](Collider* self, Collider* other, bool enter) {
    Notify(self->gameObject(), other, enter);
    // A body on a parent object hears of it too; one on the same object has already been told.
    Rigidbody* owner = self->attachedRigidbody();
    if (owner && owner->gameObject() != self->gameObject()) Notify(owner->gameObject(), other, enter);
  };
  for (const Event& e : events) {
    if (Collider* a = e.a.get())
      if (Collider* b = e.b.get()) side(a, b, e.enter);
    if (Collider* a = e.a.get())
      if (Collider* b = e.b.get()) side(b, a, e.enter);
  }
}

void PhysicsWorld::PhysicsStep(Engine&, float dt) {
  if (dt <= 0.0f) return;
  impl_->last_dt = dt;
  // Comes before Sync because BuildBody takes its start pose from the transform, which may still
  // show a blend.
  RestoreShownPoses();
  Sync();
  PushPoses();
  ApplyWheelInputs(dt);
  // Zero substeps makes Bullet advance exactly once by dt, without its own fixed clock or
  // interpolation.
  impl_->world.stepSimulation(dt, 0);
  PullPoses(dt);
  ++step_count_;
  ReportContacts();
  ReportTriggers();
}

namespace {
struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
  SolidRay(const btVector3& from, const btVector3& to, uint32_t layerMask) : ClosestRayResultCallback(from, to) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = static_cast<int>(layerMask);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Rays pass through triggers.
    if (!o->hasContactResponse()) return false;
    return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet gives the compound child index here. Each accepted hit is nearer than the last, so
    // the final value belongs to the closest one.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  int child = -1;
};
}  // namespace

void PhysicsWorld::RestoreShownPoses() {
  for (Rigidbody* b : impl_->bodies) {
    if (!b->shown_) continue;
    b->shown_ = false;
    Transform* t = b->transform();
    // If code has moved the object since the blend, its new pose stays and PushPoses sends it to
    // Bullet.
    if (t->position() == b->shown_pos_ && t->rotation() == b->shown_rot_) t->SetPositionAndRotation(b->pose_pos_, b->pose_rot_);
  }
}

void PhysicsWorld::AfterFixedSteps(Engine& engine) {
  if (!engine.time().interpolation) return;
  // 0 shows the pose before the last step and 1 the latest: from x = 1 to x = 2, a fraction of
  // 0.25 shows 1.25.
  float k = std::clamp(engine.time().fixedStepFraction(), 0.0f, 1.0f);
  for (Rigidbody* b : impl_->bodies) {
    if (!b->body_ || b->kinematic_) continue;
    Transform* t = b->transform();
    // Only a body still where its last step (or last frame's in-between pose) left it; one that
    // code has moved shows that.
    bool stepped = t->position() == b->pose_pos_ && t->rotation() == b->pose_rot_;
    bool between = b->shown_ && t->position() == b->shown_pos_ && t->rotation() == b->shown_rot_;
    // Cleared first, so an object that code has moved is no longer taken for a blended one.
    b->shown_ = false;
    if (!stepped && !between) continue;
    t->SetPositionAndRotation(glm::mix(b->prev_pos_, b->pose_pos_, k), glm::slerp(b->prev_rot_, b->pose_rot_, k));
    b->shown_ = true;
    b->shown_pos_ = t->position();
    b->shown_rot_ = t->rotation();
  }
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, uint32_t layerMask) {
  float len = glm::length(direction);
  // A zero direction would divide by zero below; any other length is normalised.
  if (len <= 0.0f || maxDistance <= 0.0f) return false;
  // Brings in changes made since the last step, so the ray meets the scene as it is now.
  Sync();
  PushPoses();
  Vec3 end = origin + direction / len * maxDistance;
  SolidRay ray(ToBt(origin), ToBt(end), layerMask);
  impl_->world.rayTest(ToBt(origin), ToBt(end), ray);
  if (!ray.hasHit()) return false;
  if (hit) {
    hit->point = ToVec(ray.m_hitPointWorld);
    hit->normal = ToVec(ray.m_hitNormalWorld.normalized());
    // The fraction runs along the whole ray: 0.25 of a maximum of 40 is a distance of 10.
    hit->distance = ray.m_closestHitFraction * maxDistance;
    hit->collider = ColliderAt(ray.m_collisionObject, ray.child);
  }
  return true;
}

}  // namespace pl
