#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/WorldImpl.h"

namespace pl::physics_detail {

// Bullet behind the components, for benchmarks that step the same world without the engine.
struct Access {
  static btDiscreteDynamicsWorld& World(PhysicsWorld& w) { return w.impl().world; }
  static btRaycastVehicle* Vehicle(Rigidbody& b) { return b.vehicle_.get(); }
  static btRigidBody* Body(Rigidbody& b) { return b.body_; }
};

}  // namespace pl::physics_detail
