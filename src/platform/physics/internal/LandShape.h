#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace pl::physics_detail {

// A height grid that can say how high its land reaches over a patch, for ray tests that can
// then leave the grid out when they have already hit something above it.
class LandShape : public btHeightfieldTerrainShape {
 public:
  using btHeightfieldTerrainShape::btHeightfieldTerrainShape;

  // The highest land (shape space) over the grid cells that the box from `lo` to `hi` (shape
  // space, x and z) reaches into; the grid's own top when the box lies outside it.
  btScalar HighestOver(const btVector3& lo, const btVector3& hi) const;

  // True when no triangle of the grid can reach into the box from `lo` to `hi` (shape space):
  // every grid point whose triangles could meet the box in x and z lies below its floor. False
  // when in doubt.
  bool Below(const btVector3& lo, const btVector3& hi) const;
};

// Lets the dispatcher skip a convex body's search of a height grid's triangles when the body's
// bounds clear all of the land under them and it has no contact with the grid left over: the
// search would find nothing and change nothing. Otherwise the search runs as Bullet's own.
void UseLandContacts(btCollisionDispatcher& dispatcher);

}  // namespace pl::physics_detail
