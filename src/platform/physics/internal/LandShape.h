#pragma once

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
};

}  // namespace pl::physics_detail
