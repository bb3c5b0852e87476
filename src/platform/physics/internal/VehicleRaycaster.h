#pragma once

#include <vector>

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
// once a wheel.
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(btDynamicsWorld* world, const btRigidBody* chassis) : world_(world), chassis_(chassis) {}
  void SetVehicle(const btRaycastVehicle* vehicle) { vehicle_ = vehicle; }
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  struct Candidate {
    const btCollisionObject* object;
    btVector3 aabbMin, aabbMax;
  };

 private:
  void Gather(btVector3 lo, btVector3 hi);

  btDynamicsWorld* world_;
  const btRigidBody* chassis_;
  const btRaycastVehicle* vehicle_ = nullptr;
  std::vector<Candidate> candidates_;
  btVector3 gathered_min_, gathered_max_;
  int rays_left_ = 0;  // rays of this round still to come; at 0 the next ray starts a round
};

}  // namespace pl::physics_detail
