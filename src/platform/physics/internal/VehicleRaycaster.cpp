#include "platform/physics/internal/VehicleRaycaster.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/internal/LandShape.h"
#include "platform/physics/internal/ObjectKind.h"
#include "platform/physics/internal/RayTriangle.h"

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

// A quantised mesh tree whose leaves a ray can test one by one: one part of float vertices and
// int indices, unscaled (MeshCollider's meshes); null for anything else.
const btQuantizedBvh* LeafTree(const btCollisionShape* shape) {
  if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
  auto* mesh = const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape));
  const btQuantizedBvh* tree = mesh->getOptimizedBvh();
  auto* arrays = dynamic_cast<const btTriangleIndexVertexArray*>(mesh->getMeshInterface());
  if (!tree || !const_cast<btQuantizedBvh*>(tree)->isQuantized() || !arrays || arrays->getNumSubParts() != 1) return nullptr;
  const btIndexedMesh& part = const_cast<btTriangleIndexVertexArray*>(arrays)->getIndexedMeshArray()[0];
  if (part.m_indexType != PHY_INTEGER || part.m_vertexType != PHY_FLOAT || arrays->getScaling() != btVector3(1, 1, 1))
    return nullptr;
  return tree;
}

// What Bullet's own ray test against a mesh reports: the hit in world space, with the triangle.
struct MeshHits final : btTriangleRaycastCallback {
  MeshHits(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& ray,
           const btCollisionObject* object, const btTransform& world)
      : btTriangleRaycastCallback(from, to, ray.m_flags), ray_(ray), object_(object), world_(world) {}
  btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int triangle) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = part;
    info.m_triangleIndex = triangle;
    btCollisionWorld::LocalRayResult result(object_, &info, world_.getBasis() * normalLocal, fraction);
    return ray_.addSingleResult(result, true);
  }
  btCollisionWorld::RayResultCallback& ray_;
  const btCollisionObject* object_;
  const btTransform& world_;
};

}  // namespace

void VehicleRaycaster::Gather(btVector3 lo, btVector3 hi) {
  candidates_.clear();
  leaves_.clear();
  WheelRay filter(lo, hi, chassis_);
  Gatherer gather(filter, candidates_);
  world_->getBroadphase()->aabbTest(lo, hi, gather);
  for (Candidate& c : candidates_) GatherLeaves(c, lo, hi);
  gathered_min_ = lo;
  gathered_max_ = hi;
}

void VehicleRaycaster::GatherLeaves(Candidate& c, const btVector3& lo, const btVector3& hi) {
  const btQuantizedBvh* tree = LeafTree(c.object->getCollisionShape());
  if (!tree) return;
  // The box in the mesh's own space, a centimetre larger than its corners so that no ray inside
  // the box can end outside it by rounding.
  const btTransform toMesh = c.object->getWorldTransform().inverse();
  btVector3 meshMin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), meshMax = -meshMin;
  for (int corner = 0; corner < 8; ++corner) {
    btVector3 p = toMesh(btVector3(corner & 1 ? hi.x() : lo.x(), corner & 2 ? hi.y() : lo.y(), corner & 4 ? hi.z() : lo.z()));
    meshMin.setMin(p);
    meshMax.setMax(p);
  }
  const btVector3 pad(0.01f, 0.01f, 0.01f);
  unsigned short qMin[3], qMax[3];
  tree->quantizeWithClamp(qMin, meshMin - pad, 0);
  tree->quantizeWithClamp(qMax, meshMax + pad, 1);
  // The tree's nodes in its walking order: a leaf or an inner node that is skipped whole (its
  // escape index) when the box misses it.
  const auto& nodes = const_cast<btQuantizedBvh*>(tree)->getQuantizedNodeArray();
  const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  c.first = static_cast<int>(leaves_.size());
  for (int i = 0; i < end;) {
    const btQuantizedBvhNode& node = nodes[i];
    const bool meets = testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, node.m_quantizedAabbMin, node.m_quantizedAabbMax);
    if (node.isLeafNode()) {
      if (meets) leaves_.push_back(&node);
      ++i;
    } else {
      i += meets ? 1 : node.getEscapeIndex();
    }
  }
  c.last = static_cast<int>(leaves_.size());
}

bool VehicleRaycaster::RayAgainstLeaves(const Candidate& c, const btVector3& from, const btVector3& to,
                                        btCollisionWorld::RayResultCallback& ray) const {
  auto* mesh = const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(c.object->getCollisionShape()));
  const btQuantizedBvh* tree = mesh->getOptimizedBvh();
  const btTransform& world = c.object->getWorldTransform();
  const btTransform toMesh = world.inverse();
  const btVector3 a = toMesh * from, b = toMesh * to;
  // The tree's ray walk: a leaf is tested when its quantised box meets the ray's and the ray
  // passes through its box within the ray's length. A ray of no length, or whose direction has
  // a vanishing but non-zero part (its reciprocal could overflow), is left to that walk itself.
  btVector3 direction = b - a;
  if (direction.length2() < SIMD_EPSILON * SIMD_EPSILON) return false;
  direction.normalize();
  for (int i = 0; i < 3; ++i)
    if (direction[i] != btScalar(0) && std::fabs(direction[i]) < btScalar(1e-20)) return false;
  const btScalar reach = direction.dot(b - a);
  MeshHits hits(a, b, ray, c.object, world);
  hits.m_hitFraction = ray.m_closestHitFraction;
  btVector3 inverse;
  for (int i = 0; i < 3; ++i) inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
  const unsigned sign[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
  btVector3 rayMin = a, rayMax = a;
  rayMin.setMin(b);
  rayMax.setMax(b);
  unsigned short qMin[3], qMax[3];
  tree->quantizeWithClamp(qMin, rayMin, 0);
  tree->quantizeWithClamp(qMax, rayMax, 1);

  const btIndexedMesh& part =
      static_cast<btTriangleIndexVertexArray*>(mesh->getMeshInterface())->getIndexedMeshArray()[0];
  for (int l = c.first; l < c.last; ++l) {
    const btQuantizedBvhNode& leaf = *leaves_[l];
    if (!testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, leaf.m_quantizedAabbMin, leaf.m_quantizedAabbMax)) continue;
    const btVector3 bounds[2] = {tree->unQuantize(leaf.m_quantizedAabbMin), tree->unQuantize(leaf.m_quantizedAabbMax)};
    btScalar enter = 1;
    if (!btRayAabb2(a, inverse, sign, bounds, enter, 0, reach)) continue;
    const int triangle = leaf.getTriangleIndex();
    const auto* index = reinterpret_cast<const unsigned*>(part.m_triangleIndexBase + triangle * part.m_triangleIndexStride);
    auto corner = [&](int j) {
      const auto* v = reinterpret_cast<const float*>(part.m_vertexBase + index[j] * part.m_vertexStride);
      return btVector3(v[0], v[1], v[2]);
    };
    RayAgainstTriangle(hits, corner(0), corner(1), corner(2), leaf.getPartId(), triangle);
  }
  return true;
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
      if (c.first < 0 || !RayAgainstLeaves(c, from, to, ray))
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
