#pragma once

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <btBulletDynamicsCommon.h>

namespace pl::physics_detail {

// The wheels' suspension rays: they hit solid colliders of the layers the body meets, never
// the car's own body or a trigger.
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(btDynamicsWorld* world, const btRigidBody* chassis) : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btDynamicsWorld* world_;
  const btRigidBody* chassis_;
};

}  // namespace pl::physics_detail
