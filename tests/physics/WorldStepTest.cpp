#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/internal/DynamicsWorld.h"
#include "platform/physics/internal/LandShape.h"

namespace pl::testing {
namespace {

// The world the physics layer steps must give Bullet's own results, bit for bit, while objects
// of every kind join, leave, sleep, wake and move. The same script runs in Bullet's world and in
// ours; every step's state of every object must match.
struct Scene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape slab{btVector3(20, 0.5f, 20)};
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  explicit Scene(bool ours) {
    if (ours) world = std::make_unique<physics_detail::DynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    else world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setForceUpdateAllAabbs(false);
  }
  ~Scene() {
    for (auto& o : objects)
      if (o->getBroadphaseHandle()) world->removeCollisionObject(o.get());
  }

  // A static collider as the physics layer makes one: asleep from the start.
  btCollisionObject* Static(btVector3 at, btCollisionShape* shape = nullptr) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape ? shape : &box);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    o->setActivationState(ISLAND_SLEEPING);
    world->addCollisionObject(o.get(), 1, -1);
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  // A collider that moves with a body: kinematic, never asleep.
  btCollisionObject* Carried(btVector3 at) {
    btCollisionObject* o = Static(at);
    world->removeCollisionObject(o);
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    o->setActivationState(DISABLE_DEACTIVATION);
    world->addCollisionObject(o, 1, -1);
    return o;
  }
  // mass 0 makes a static body; `kinematic` one that code moves.
  btRigidBody* Body(btVector3 at, float mass, bool kinematic = false) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) box.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    auto body = std::make_unique<btRigidBody>(info);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    btRigidBody* raw = body.get();
    world->addRigidBody(raw, 1, -1);
    objects.push_back(std::move(body));
    return raw;
  }
  void Remove(btCollisionObject* o) {
    if (btRigidBody* b = btRigidBody::upcast(o)) world->removeRigidBody(b);
    else world->removeCollisionObject(o);
  }

  // Every object's pose, velocity, activation, island and bounds, as raw bytes.
  std::string State() const {
    std::string out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    btCollisionObjectArray& all = world->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      const btCollisionObject* o = all[i];
      put(&o->getWorldTransform(), sizeof(btTransform));
      int tags[3] = {o->getActivationState(), o->getIslandTag(), o->getCompanionId()};
      put(tags, sizeof tags);
      btScalar fraction = o->getHitFraction();
      put(&fraction, sizeof fraction);
      put(&o->getBroadphaseHandle()->m_aabbMin, sizeof(btVector3));
      put(&o->getBroadphaseHandle()->m_aabbMax, sizeof(btVector3));
      if (const btRigidBody* b = btRigidBody::upcast(o)) {
        put(&b->getLinearVelocity(), sizeof(btVector3));
        put(&b->getAngularVelocity(), sizeof(btVector3));
      }
    }
    return out;
  }
};

// One script: a stack that settles and sleeps, a pusher that code moves, a collider carried
// along, a static body moved once, and objects joining and leaving part-way.
std::vector<std::string> RunScript(bool ours) {
  Scene s(ours);
  s.Static({0, -0.5f, 0}, &s.slab);
  for (int i = 0; i < 40; ++i) s.Static({-15.0f + (i % 8) * 4.0f, 0.5f, -15.0f + (i / 8) * 7.0f});
  std::vector<btRigidBody*> stack;
  for (int i = 0; i < 4; ++i) stack.push_back(s.Body({0.1f * i, 1.6f + 1.1f * i, 2.0f}, 1.0f));
  btRigidBody* loner = s.Body({9.0f, 3.0f, 9.5f}, 2.0f);
  btRigidBody* pusher = s.Body({-3.0f, 0.6f, 2.0f}, 0.0f, true);
  btCollisionObject* carried = s.Carried({0, 3.0f, -6.0f});
  btRigidBody* post = s.Body({5.0f, 0.5f, -3.0f}, 0.0f);
  btCollisionObject* doomed = s.objects[12].get();
  std::vector<std::string> states;
  for (int step = 0; step < 400; ++step) {
    const float t = step * 0.02f;
    pusher->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-3.0f + 0.02f * step, 0.6f, 2.0f)));
    if (step % 3 == 0) {
      carried->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), t), btVector3(t, 3.0f, -6.0f)));
      s.world->updateSingleAabb(carried);
    }
    if (step == 60) {
      post->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(6.0f, 0.5f, -3.0f)));
      post->activate(true);
    }
    if (step == 90) s.Body({0.2f, 6.0f, 2.0f}, 1.0f);
    if (step == 120) s.Static({9.0f, 0.5f, 12.0f});
    if (step == 150) s.Remove(doomed);
    if (step == 180) s.Remove(stack[1]);
    if (step == 300) loner->activate(true);
    if (step == 320) loner->applyCentralImpulse(btVector3(0, 0, 8.0f));  // into a static block
    s.world->stepSimulation(0.02f, 0);
    states.push_back(s.State());
  }
  return states;
}

TEST(WorldStep, EveryStepEndsAsInBulletsOwnWorld) {
  std::vector<std::string> bullet = RunScript(false), ours = RunScript(true);
  ASSERT_EQ(bullet.size(), ours.size());
  for (size_t step = 0; step < bullet.size(); ++step) ASSERT_EQ(bullet[step], ours[step]) << "after step " << step;
}

// Bodies thrown across hilly land, high over it, onto it and sliding over its bumps: with the
// land's skipped searches every step must end as with Bullet's own search of every triangle.
std::vector<std::string> Tumble(bool skipping) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  if (skipping) physics_detail::UseLandContacts(dispatcher);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);

  constexpr int kSide = 24;
  std::vector<float> heights(kSide * kSide);
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) heights[j * kSide + i] = 1.5f * std::sin(i * 0.7f) * std::cos(j * 0.5f) + (i == 12 ? 2.0f : 0.0f);
  physics_detail::LandShape land(kSide, kSide, heights.data(), -3.5f, 3.5f, 1, true);
  land.setLocalScaling(btVector3(2.5f, 1, 2.5f));
  btCollisionObject ground;
  ground.setCollisionShape(&land);
  ground.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(3, 0.5f, -2)));
  ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  world.addCollisionObject(&ground, 1, -1);

  // A car-like body (a box inside a compound), a bare box and a ball.
  btBoxShape hull(btVector3(0.9f, 0.4f, 2.1f)), crate(btVector3(0.5f, 0.5f, 0.5f));
  btSphereShape ball(0.6f);
  btCompoundShape car;
  car.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), &hull);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  const btCollisionShape* shapes[] = {&car, &crate, &ball};
  for (int k = 0; k < 3; ++k) {
    btVector3 inertia;
    const_cast<btCollisionShape*>(shapes[k])->calculateLocalInertia(10.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(10.0f, nullptr, const_cast<btCollisionShape*>(shapes[k]), inertia);
    info.m_startWorldTransform = btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), 0.4f * k), btVector3(-20.0f + 4 * k, 9.0f, -18.0f + 3 * k));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    bodies.back()->setLinearVelocity(btVector3(6.0f + k, 0, 5.0f - k));
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(bodies.back().get(), 1, -1);
  }
  std::vector<std::string> states;
  for (int step = 0; step < 500; ++step) {
    if (step == 250)  // up and away again, then back down
      for (auto& b : bodies) b->setLinearVelocity(b->getLinearVelocity() + btVector3(0, 9.0f, 0));
    world.stepSimulation(0.02f, 0);
    std::string s;
    for (auto& b : bodies) {
      s.append(reinterpret_cast<const char*>(&b->getWorldTransform()), sizeof(btTransform));
      s.append(reinterpret_cast<const char*>(&b->getLinearVelocity()), sizeof(btVector3));
    }
    states.push_back(s);
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&ground);
  return states;
}

TEST(WorldStep, SkippedLandSearchesChangeNothing) {
  std::vector<std::string> bullet = Tumble(false), ours = Tumble(true);
  for (size_t step = 0; step < bullet.size(); ++step) ASSERT_EQ(bullet[step], ours[step]) << "after step " << step;
}

}  // namespace
}  // namespace pl::testing
