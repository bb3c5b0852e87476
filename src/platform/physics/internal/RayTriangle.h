#pragma once

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace pl::physics_detail {

// Bullet's ray test of one triangle (btTriangleRaycastCallback::processTriangle), the same
// operations in the same order, inline so that a wheel ray's few triangles a step cost no call
// into the library: `hits` gets the same reportHit calls with the same values. `from` and `to`
// are the callback's own ray, in the triangle's space.
inline void RayAgainstTriangle(btTriangleRaycastCallback& hits, const btVector3& vert0, const btVector3& vert1,
                               const btVector3& vert2, int partId, int triangleIndex) {
  const btVector3& from = hits.m_from;
  const btVector3& to = hits.m_to;
  btVector3 v10 = vert1 - vert0;
  btVector3 v20 = vert2 - vert0;
  btVector3 triangleNormal = v10.cross(v20);
  const btScalar dist = vert0.dot(triangleNormal);
  btScalar distA = triangleNormal.dot(from);
  distA -= dist;
  btScalar distB = triangleNormal.dot(to);
  distB -= dist;
  if (distA * distB >= btScalar(0.0)) return;  // both ends on one side
  if ((hits.m_flags & btTriangleRaycastCallback::kF_FilterBackfaces) != 0 && distA <= btScalar(0.0)) return;
  const btScalar projLength = distA - distB;
  const btScalar distance = distA / projLength;
  if (!(distance < hits.m_hitFraction)) return;
  // Inside the triangle, with a tolerance that grows with its size.
  btScalar edgeTolerance = triangleNormal.length2();
  edgeTolerance *= btScalar(-0.0001);
  btVector3 point;
  point.setInterpolate3(from, to, distance);
  btVector3 v0p = vert0 - point;
  btVector3 v1p = vert1 - point;
  btVector3 cp0 = v0p.cross(v1p);
  if (!(btScalar(cp0.dot(triangleNormal)) >= edgeTolerance)) return;
  btVector3 v2p = vert2 - point;
  btVector3 cp1 = v1p.cross(v2p);
  if (!(btScalar(cp1.dot(triangleNormal)) >= edgeTolerance)) return;
  btVector3 cp2 = v2p.cross(v0p);
  if (!(btScalar(cp2.dot(triangleNormal)) >= edgeTolerance)) return;
  triangleNormal.normalize();
  if ((hits.m_flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) == 0 && distA <= btScalar(0.0))
    hits.m_hitFraction = hits.reportHit(-triangleNormal, distance, partId, triangleIndex);
  else
    hits.m_hitFraction = hits.reportHit(triangleNormal, distance, partId, triangleIndex);
}

}  // namespace pl::physics_detail
