#include "platform/physics/internal/VehicleRaycaster.h"

#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/internal/LandShape.h"
#include "platform/physics/internal/ObjectKind.h"

namespace pl::physics_detail {
namespace {

bool WheelMayHit(const btCollisionObject* o, const btRigidBody* chassis) {
  if (o == chassis || !o->hasContactResponse()) return false;
  if (OwnerOf(o) && OwnerOf(o) == OwnerOf(chassis)) return false;
  return true;
}

struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& from, const btVector3& to, const btRigidBody* chassis)
      : ClosestRayResultCallback(from, to), chassis_(chassis) {
    const btBroadphaseProxy* proxy = chassis->getBroadphaseHandle();
    m_collisionFilterGroup = proxy ? proxy->m_collisionFilterGroup : -1;
    m_collisionFilterMask = proxy ? proxy->m_collisionFilterMask : -1;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!WheelMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), chassis_)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btRigidBody* chassis_;
};

// Collects the colliders a wheel ray may hit inside a box, with the bounds the broadphase keeps.
struct Gatherer : btBroadphaseAabbCallback {
  Gatherer(const WheelRay& filter, std::vector<VehicleRaycaster::Candidate>& out) : filter_(filter), out_(out) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* p = const_cast<btBroadphaseProxy*>(proxy);
    if (filter_.needsCollision(p))
      out_.push_back({static_cast<const btCollisionObject*>(proxy->m_clientObject), proxy->m_aabbMin, proxy->m_aabbMax});
    return true;
  }
  const WheelRay& filter_;
  std::vector<VehicleRaycaster::Candidate>& out_;
};

bool Inside(const btVector3& p, const btVector3& lo, const btVector3& hi) {
  return p.x() >= lo.x() && p.y() >= lo.y() && p.z() >= lo.z() && p.x() <= hi.x() && p.y() <= hi.y() &&
         p.z() <= hi.z();
}

}  // namespace

void VehicleRaycaster::Gather(btVector3 lo, btVector3 hi) {
  candidates_.clear();
  WheelRay filter(lo, hi, chassis_);
  Gatherer gather(filter, candidates_);
  world_->getBroadphase()->aabbTest(lo, hi, gather);
  gathered_min_ = lo;
  gathered_max_ = hi;
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  if (rays_left_ <= 0) {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    if (vehicle_) {
      for (int w = 0; w < vehicle_->getNumWheels(); ++w) {
        const btWheelInfo& wheel = vehicle_->getWheelInfo(w);
        const btVector3& a = wheel.m_raycastInfo.m_hardPointWS;
        btVector3 b = a + wheel.m_raycastInfo.m_wheelDirectionWS * (wheel.getSuspensionRestLength() + wheel.m_wheelsRadius);
        lo.setMin(a);
        lo.setMin(b);
        hi.setMax(a);
        hi.setMax(b);
      }
      rays_left_ = vehicle_->getNumWheels();
    }
    Gather(lo, hi);
  } else if (!Inside(from, gathered_min_, gathered_max_) || !Inside(to, gathered_min_, gathered_max_)) {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    Gather(lo, hi);
  }
  --rays_left_;

  WheelRay ray(from, to, chassis_);
  btVector3 rayMin = from, rayMax = from;
  rayMin.setMin(to);
  rayMax.setMax(to);
  btTransform fromT, toT;
  fromT.setIdentity();
  fromT.setOrigin(from);
  toT.setIdentity();
  toT.setOrigin(to);
  // Height grids last: a ray that has already hit something above a grid's land there (the
  // road over the land under it) has nothing closer to find in the grid.
  for (int pass = 0; pass < 2; ++pass)
    for (const Candidate& c : candidates_) {
      const btCollisionShape* shape = c.object->getCollisionShape();
      const bool grid = shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
      if (grid != (pass == 1) || ray.m_closestHitFraction == btScalar(0)) continue;
      if (!TestAabbAgainstAabb2(rayMin, rayMax, c.aabbMin, c.aabbMax)) continue;
      if (grid && ray.hasHit())
        if (auto* land = dynamic_cast<const LandShape*>(shape)) {
          const btTransform toLand = c.object->getWorldTransform().inverse();
          btVector3 a = toLand(from), b = toLand(ray.m_hitPointWorld);
          btVector3 lo = a, hi = a;
          lo.setMin(b);
          hi.setMax(b);
          if (lo.y() > land->HighestOver(lo, hi) + btScalar(1e-3)) continue;
        }
      btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(c.object), shape,
                                      c.object->getWorldTransform(), ray);
    }
  if (!ray.hasHit()) return nullptr;
  result.m_hitPointInWorld = ray.m_hitPointWorld;
  result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
  result.m_distFraction = ray.m_closestHitFraction;
  return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

}  // namespace pl::physics_detail
