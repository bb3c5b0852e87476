#pragma once

#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace pl::physics_detail {

// Bullet's world with its per-step loops over every collision object cut down to the objects
// that can take part. A track holds a couple of hundred static colliders (rails, posts, trees,
// rocks) next to a few moving ones; Bullet's own step visits all of them several times a step
// (bounds, kinematic state, island tags) only to find that nothing about them changes.
//
// The results are Bullet's own, step for step: the same objects in the same order, the same
// island numbers. It rests on two rules of this world:
// - a static collider without a body sleeps from the moment it joins and is never woken
//   (PhysicsWorld refreshes its bounds itself when game code moves it), so Bullet would skip
//   its bounds every step anyway;
// - an object's static and kinematic flags do not change while it is in the world (a body that
//   turns kinematic is taken out and built again).
// Whenever an object joins or leaves, the next step runs Bullet's full loops once, which also
// gives the static and kinematic objects their fixed island tags, and the lists are made again.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);

  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  void removeCollisionObject(btCollisionObject* object) override;

  void updateAabbs() override;

 protected:
  void saveKinematicState(btScalar timeStep) override;

 private:
  class Islands;
  friend class Islands;

  // Makes the lists again after objects joined or left.
  void Refresh();

  bool changed_ = true;
  uint64_t version_ = 0;                   // how many times the lists were made
  std::vector<btCollisionObject*> awake_;  // bodies and whatever else may be awake, in world order
  std::vector<int> moving_;                // world indices of the objects that join islands, in order
};

}  // namespace pl::physics_detail
