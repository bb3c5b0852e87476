#pragma once

#include <btBulletCollisionCommon.h>

namespace pl {
class Collider;
class Rigidbody;
}

namespace pl::physics_detail {

// What a Bullet object stands for: its user index says whether its user pointer is a Collider
// (static and trigger objects) or a Rigidbody.
enum ObjectKind { kColliderObject = 1, kBodyObject = 2 };

inline Collider* ColliderOf(const btCollisionObject* o) {
  return o->getUserIndex() == kColliderObject ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}
inline Rigidbody* BodyOf(const btCollisionObject* o) {
  return o->getUserIndex() == kBodyObject ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}
// The body an object moves with: itself, a collider's owner, or null when static.
Rigidbody* OwnerOf(const btCollisionObject* o);

}  // namespace pl::physics_detail
