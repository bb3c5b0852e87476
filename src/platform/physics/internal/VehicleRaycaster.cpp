/*
 * Casts a wheel's suspension ray through the Bullet world and reports the closest hit that the
 * chassis could collide with.
 */
#include "platform/physics/internal/VehicleRaycaster.h"

#include "platform/physics/internal/ObjectKind.h"

namespace pl::physics_detail {
namespace {

struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& from, const btVector3& to, const btRigidBody* chassis)
      : ClosestRayResultCallback(from, to), chassis_(chassis) {
    const btBroadphaseProxy* proxy = chassis->getBroadphaseHandle();
    // The ray takes over the chassis's layers. Without a proxy, -1 sets every bit, so the chassis
    // side excludes no layer.
    m_collisionFilterGroup = proxy ? proxy->m_collisionFilterGroup : -1;
    m_collisionFilterMask = proxy ? proxy->m_collisionFilterMask : -1;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == chassis_ || !o->hasContactResponse()) return false;
    // Static objects have no owner, so the first test keeps two nulls from counting as the same
    // body.
    if (OwnerOf(o) && OwnerOf(o) == OwnerOf(chassis_)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btRigidBody* chassis_;
};

}  // namespace

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  WheelRay ray(from, to, chassis_);
  world_->rayTest(from, to, ray);
  if (!ray.hasHit()) return nullptr;
  result.m_hitPointInWorld = ray.m_hitPointWorld;
  result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
  // This is a share of the ray, not metres: 0.25 on a 0.8 m ray means 0.2 m.
  result.m_distFraction = ray.m_closestHitFraction;
  // Bullet's vehicle takes a non-null pointer as a hit.
  return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

}  // namespace pl::physics_detail
