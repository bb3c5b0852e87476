#pragma once

#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/DynamicsWorld.h"
#include "platform/physics/internal/OverlapFilter.h"

namespace pl {

// Bullet's parts of one world, for the world itself and for benchmarks that step Bullet alone.
struct PhysicsWorld::Impl {
  struct Pair {
    Collider* a;
    Collider* b;
    uint64_t sa, sb;  // registration order of a and b, sa < sb
    bool operator<(const Pair& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
    bool operator==(const Pair& o) const { return sa == o.sa && sb == o.sb; }
  };

  // Bullet's pools are made for thousands of touching pairs up front (4.4 MB, every page
  // written); a race has under twenty. Past the pool Bullet takes each one from the heap.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  Engine* engine = nullptr;
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::OverlapFilter filter;
  physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btEmptyShape empty_shape;

  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  bool structure_dirty = true;
  bool any_dirty = true;
  uint32_t masks[32];
  uint64_t next_seq = 1;
  std::vector<Pair> overlaps, scratch;
  float last_dt = 0.02f;
  uint64_t hierarchy_seen = 0;  // the engine's hierarchy version at the last activity scan
  uint64_t layers_seen = ~uint64_t{0};  // ObjectLayer::changes() at the last layer scan
  bool recheck_static = true;   // the next pose push reads static colliders' poses too
  // Colliders with a Bullet object that is not static scenery: the pose push reads these every
  // step. Rebuilt when objects are made or cleared (`unmarked_dirty`).
  std::vector<Collider*> unmarked;
  bool unmarked_dirty = true;
};

}  // namespace pl
