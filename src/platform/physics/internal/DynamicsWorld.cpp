#include "platform/physics/internal/DynamicsWorld.h"

#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace pl::physics_detail {

// Island numbering over the objects that join islands only. Bullet numbers exactly these (in
// world order) and gives every static and kinematic object the island -1 and companion -2 each
// step; those stay as the last full pass left them, since nothing else writes them.
class DynamicsWorld::Islands final : public btSimulationIslandManager {
 public:
  explicit Islands(DynamicsWorld& world) : world_(world) {}

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    world_.Refresh();
    full_ = world_.version_ != seen_;
    seen_ = world_.version_;
    if (full_) {
      btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
      return;
    }
    btCollisionObjectArray& objects = colWorld->getCollisionObjectArray();
    int index = 0;
    for (int i : world_.moving_) {
      btCollisionObject* o = objects[i];
      o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(btScalar(1.));
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld* colWorld) override {
    if (full_) {
      btSimulationIslandManager::storeIslandActivationState(colWorld);
      return;
    }
    btCollisionObjectArray& objects = colWorld->getCollisionObjectArray();
    btUnionFind& sets = getUnionFind();
    int index = 0;
    for (int i : world_.moving_) {
      btCollisionObject* o = objects[i];
      o->setIslandTag(sets.find(index));
      sets.getElement(index).m_sz = i;
      o->setCompanionId(-1);
      ++index;
    }
  }

 private:
  DynamicsWorld& world_;
  uint64_t seen_ = ~uint64_t{0};
  bool full_ = true;
};

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  // The base made its own island manager; this world's takes its place and is freed the same way.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  m_islandManager = new (btAlignedAlloc(sizeof(Islands), 16)) Islands(*this);
}

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  changed_ = true;
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  changed_ = true;
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  changed_ = true;
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  changed_ = true;
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  btDiscreteDynamicsWorld::removeCollisionObject(object);
  changed_ = true;
}

void DynamicsWorld::Refresh() {
  if (!changed_) return;
  changed_ = false;
  ++version_;
  awake_.clear();
  moving_.clear();
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    // Any body may be woken (a moved one is); a static collider that sleeps now stays asleep.
    if (btRigidBody::upcast(o) || !o->isStaticObject() || o->getActivationState() != ISLAND_SLEEPING)
      awake_.push_back(o);
    if (!o->isStaticOrKinematicObject()) moving_.push_back(i);
  }
}

void DynamicsWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  Refresh();
  for (btCollisionObject* o : awake_)
    if (o->isActive()) updateSingleAabb(o);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  // Bullet's own loop visits every object for the bodies among them; every body is on the list.
  Refresh();
  for (btCollisionObject* o : awake_) {
    btRigidBody* body = btRigidBody::upcast(o);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

}  // namespace pl::physics_detail
