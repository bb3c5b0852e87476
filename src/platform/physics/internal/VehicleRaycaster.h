#pragma once

#include <vector>

#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <btBulletDynamicsCommon.h>

namespace pl::physics_detail {

// The wheels' suspension rays: they hit solid colliders of the layers the body meets, never
// the car's own body or a trigger.
//
// A car casts one ray a wheel, all in one go and with nothing moving in between. The first ray
// of a round asks the broadphase once for what lies around all the wheels' rays; each ray then
// tests only those colliders whose bounds it meets, rather than walking the whole world's tree
// once a wheel. A triangle mesh's tree is walked once a round too: each ray then tests the
// gathered leaves as the tree's own ray walk would, in the tree's order, so it meets the same
// triangles in the same order and hits what that walk hits; each triangle goes through Bullet's
// own ray test, inline (RayTriangle.h).
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(btDynamicsWorld* world, const btRigidBody* chassis) : world_(world), chassis_(chassis) {}
  void SetVehicle(const btRaycastVehicle* vehicle) { vehicle_ = vehicle; }
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  struct Candidate {
    const btCollisionObject* object;
    btVector3 aabbMin, aabbMax;
    // For a mesh, its tree leaves inside the gathered box: [first, last) in leaves_; first < 0
    // for a collider tested whole.
    int first = -1, last = -1;
  };

 private:
  void Gather(btVector3 lo, btVector3 hi);
  void GatherLeaves(Candidate& c, const btVector3& lo, const btVector3& hi);
  // False for a ray left to Bullet's own walk.
  bool RayAgainstLeaves(const Candidate& c, const btVector3& from, const btVector3& to,
                        btCollisionWorld::RayResultCallback& ray) const;

  btDynamicsWorld* world_;
  const btRigidBody* chassis_;
  const btRaycastVehicle* vehicle_ = nullptr;
  std::vector<Candidate> candidates_;
  std::vector<const btQuantizedBvhNode*> leaves_;
  btVector3 gathered_min_, gathered_max_;
  int rays_left_ = 0;  // rays of this round still to come; at 0 the next ray starts a round
};

}  // namespace pl::physics_detail
