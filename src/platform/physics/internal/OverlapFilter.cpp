/*
 * Decides which broadphase pairs go on to collision tests, first by layer masks, then by the
 * Rigidbody each side moves with.
 */
#include "platform/physics/internal/OverlapFilter.h"

#include "platform/physics/Collider.h"
#include "platform/physics/internal/ObjectKind.h"

namespace pl::physics_detail {

Rigidbody* OwnerOf(const btCollisionObject* o) {
  if (Rigidbody* b = BodyOf(o)) return b;
  // Finds the body for a collider that has a Bullet object of its own, such as a trigger.
  if (Collider* c = ColliderOf(o)) return c->attachedRigidbody();
  return nullptr;
}

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  Rigidbody* ra = OwnerOf(oa);
  Rigidbody* rb = OwnerOf(ob);
  if (!ra && !rb) return false;
  // A body against a static object passes, since null differs from the body.
  return ra != rb;
}

}  // namespace pl::physics_detail
