#include "platform/physics/HeightfieldCollider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/engine/Log.h"
#include "platform/physics/internal/Shape.h"

namespace pl {
namespace {

// Bullet reads the heights where they are: they live with the shape.
struct HeightfieldShape : physics_detail::Shape {
  ~HeightfieldShape() override { shape.reset(); }
  std::vector<float> heights;
};

}  // namespace

void HeightfieldCollider::SetHeights(int columns, int rows, float cell, std::vector<float> heights) {
  if (columns < 2 || rows < 2 || !(cell > 0.0f) || heights.size() != static_cast<size_t>(columns) * rows) {
    Log::Warning("HeightfieldCollider on '" + name() + "' needs at least 2 x 2 heights, one a grid point, and a cell above 0");
    columns = rows = 0;
    heights.clear();
  }
  columns_ = columns;
  rows_ = rows;
  cell_ = cell;
  heights_ = std::move(heights);
  low_ = high_ = 0.0f;
  if (!heights_.empty()) {
    auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    low_ = *lo;
    high_ = *hi;
  }
  // Bullet centres the grid on its bounds: the centre puts grid point (0, 0) at the origin.
  SetCenter({(columns_ - 1) * cell_ * 0.5f, (low_ + high_) * 0.5f, (rows_ - 1) * cell_ * 0.5f});
}

std::unique_ptr<physics_detail::Shape> HeightfieldCollider::CreateShape(Vec3 worldScale) const {
  if (heights_.empty()) return nullptr;
  auto s = std::make_unique<HeightfieldShape>();
  s->heights.resize(heights_.size());
  for (size_t k = 0; k < heights_.size(); ++k) s->heights[k] = heights_[k] * worldScale.y;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(columns_, rows_, s->heights.data(), low_ * worldScale.y,
                                                           high_ * worldScale.y, 1, true);
  shape->setLocalScaling(btVector3(cell_ * worldScale.x, 1.0f, cell_ * worldScale.z));
  shape->buildAccelerator();
  s->shape = std::move(shape);
  return s;
}

float HeightfieldCollider::Volume(Vec3 worldScale) const {
  Vec3 e = Vec3((columns_ - 1) * cell_, high_ - low_, (rows_ - 1) * cell_) * worldScale;
  return std::max(e.x, 0.0f) * std::max(e.y, 0.0f) * std::max(e.z, 0.0f);
}

}  // namespace pl
