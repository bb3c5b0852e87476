#pragma once

#include <btBulletCollisionCommon.h>

namespace pl::physics_detail {

// Pairs pass when their layers meet, they do not move with the same body, and at least one
// of them moves (two static colliders never touch or trigger each other).
class OverlapFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

}  // namespace pl::physics_detail
