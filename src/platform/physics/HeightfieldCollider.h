#pragma once

#include <memory>
#include <vector>

#include "platform/physics/Collider.h"

namespace pl {

// Static ground given as heights on a square grid, for land that is a height map anyway. Rays
// walk only the cells they cross and contacts look only at the cells under a body, where a
// triangle mesh of the same land walks a tree over all of it. Each cell is split along its
// (i, j)-(i + 1, j + 1) diagonal.
class HeightfieldCollider : public Collider {
 public:
  // `heights` row by row (`columns` a row, x fastest), `rows` rows along z, points `cell` metres
  // apart; grid point (i, j) sits at local (i * cell, height, j * cell).
  void SetHeights(int columns, int rows, float cell, std::vector<float> heights);
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 protected:
  std::unique_ptr<physics_detail::Shape> CreateShape(Vec3 worldScale) const override;
  float Volume(Vec3 worldScale) const override;

 private:
  int columns_ = 0, rows_ = 0;
  float cell_ = 1.0f;
  float low_ = 0.0f, high_ = 0.0f;
  std::shared_ptr<const std::vector<float>> heights_;  // shared with the shape Bullet reads
};

}  // namespace pl
