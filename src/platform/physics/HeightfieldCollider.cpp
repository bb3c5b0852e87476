#include "platform/physics/HeightfieldCollider.h"

#include <algorithm>
#include <cmath>

#include <new>

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/engine/Log.h"
#include "platform/physics/internal/LandShape.h"
#include "platform/physics/internal/Shape.h"

namespace pl {

namespace physics_detail {

btScalar LandShape::HighestOver(const btVector3& lo, const btVector3& hi) const {
  const btVector3& scale = getLocalScaling();
  auto column = [&](btScalar x, btScalar half) { return x / scale.x() + half; };
  btScalar x0 = std::floor(column(lo.x(), m_width * 0.5f)), x1 = std::ceil(column(hi.x(), m_width * 0.5f));
  btScalar z0 = std::floor(lo.z() / scale.z() + m_length * 0.5f), z1 = std::ceil(hi.z() / scale.z() + m_length * 0.5f);
  if (!(x1 >= 0 && z1 >= 0 && x0 <= m_width && z0 <= m_length)) return (m_maxHeight - m_localOrigin.y()) * scale.y();
  // Clamped as floats first: a long ray's far corner may lie beyond what an int holds.
  int i0 = static_cast<int>(btMax(x0, btScalar(0))), i1 = static_cast<int>(btMin(x1, m_width));
  int j0 = static_cast<int>(btMax(z0, btScalar(0))), j1 = static_cast<int>(btMin(z1, m_length));
  btScalar top = -BT_LARGE_FLOAT;
  if (i1 == i0 + 1 && j1 == j0 + 1) {
    // Within one cell the land is one of the planes through three of its corners, whichever
    // way the cell is split; each plane is highest over the box at one of the box's corners.
    const btScalar h00 = getRawHeightFieldValue(i0, j0), h10 = getRawHeightFieldValue(i1, j0);
    const btScalar h01 = getRawHeightFieldValue(i0, j1), h11 = getRawHeightFieldValue(i1, j1);
    const btScalar us[2] = {btMax(column(lo.x(), m_width * 0.5f) - i0, btScalar(0)),
                            btMin(column(hi.x(), m_width * 0.5f) - i0, btScalar(1))};
    const btScalar vs[2] = {btMax(lo.z() / scale.z() + m_length * 0.5f - j0, btScalar(0)),
                            btMin(hi.z() / scale.z() + m_length * 0.5f - j0, btScalar(1))};
    for (btScalar u : us)
      for (btScalar v : vs) {
        top = btMax(top, h00 + (h10 - h00) * u + (h01 - h00) * v);
        top = btMax(top, h11 + (h01 - h11) * (1 - u) + (h10 - h11) * (1 - v));
        top = btMax(top, h00 + (h11 - h01) * u + (h01 - h00) * v);
        top = btMax(top, h00 + (h10 - h00) * u + (h11 - h10) * v);
      }
  } else {
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) top = btMax(top, getRawHeightFieldValue(i, j));
  }
  return (top - m_localOrigin.y()) * scale.y();
}

bool LandShape::Below(const btVector3& lo, const btVector3& hi) const {
  if (m_upAxis != 1 || m_heightDataType != PHY_FLOAT || m_localScaling.y() != btScalar(1)) return false;
  // Grid point (i, j) stands at x = (i - width / 2) * scale.x: the corners of every cell that the
  // box reaches into, a thousandth of a cell wider for rounding.
  const btScalar sx = m_localScaling.x(), sz = m_localScaling.z(), spare = btScalar(1e-3);
  const btScalar x0 = std::floor(lo.x() / sx + m_width * 0.5f - spare), x1 = std::ceil(hi.x() / sx + m_width * 0.5f + spare);
  const btScalar z0 = std::floor(lo.z() / sz + m_length * 0.5f - spare), z1 = std::ceil(hi.z() / sz + m_length * 0.5f + spare);
  if (!(x0 <= x1 && z0 <= z1 && lo.y() <= hi.y())) return false;  // NaN or an empty box
  // Clamped as floats first: a far box's corner may lie beyond what an int holds.
  const btScalar cx0 = btMax(x0, btScalar(0)), cx1 = btMin(x1, btScalar(m_heightStickWidth - 1));
  const btScalar cz0 = btMax(z0, btScalar(0)), cz1 = btMin(z1, btScalar(m_heightStickLength - 1));
  if (cx0 > cx1 || cz0 > cz1) return true;  // beside the grid: no triangle meets the box
  const int i0 = static_cast<int>(cx0), i1 = static_cast<int>(cx1), j0 = static_cast<int>(cz0), j1 = static_cast<int>(cz1);
  btScalar top = -BT_LARGE_FLOAT;
  for (int j = j0; j <= j1; ++j) {
    const float* row = m_heightfieldDataFloat + static_cast<size_t>(j) * m_heightStickWidth;
    for (int i = i0; i <= i1; ++i) top = btMax(top, btScalar(row[i]));
  }
  // A triangle's corners stand at height - origin (scale 1); a millimetre spare for rounding.
  return lo.y() > top - m_localOrigin.y() + btScalar(1e-3);
}

namespace {

class LandContact final : public btConvexConcaveCollisionAlgorithm {
 public:
  LandContact(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
              const btCollisionObjectWrapper* b, bool swapped)
      : btConvexConcaveCollisionAlgorithm(ci, a, b, swapped), swapped_(swapped) {
    btManifoldArray manifolds;
    getAllContactManifolds(manifolds);
    manifold_ = manifolds.size() == 1 ? manifolds[0] : nullptr;
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo& info,
                        btManifoldResult* out) override {
    if (manifold_ && manifold_->getNumContacts() == 0 && Clear(swapped_ ? b : a, swapped_ ? a : b, out)) return;
    btConvexConcaveCollisionAlgorithm::processCollision(a, b, info, out);
  }

 private:
  // The box Bullet's triangle search keeps triangles in, worked out as it does: the convex's
  // bounds in the land's space, grown by the land's margin and the result's distance.
  bool Clear(const btCollisionObjectWrapper* convex, const btCollisionObjectWrapper* land, const btManifoldResult* out) {
    const btCollisionShape* shape = land->getCollisionShape();
    if (shape != shape_) {
      shape_ = shape;
      grid_ = dynamic_cast<const LandShape*>(shape);
    }
    if (!grid_ || !convex->getCollisionShape()->isConvex()) return false;
    const btTransform inLand = land->getWorldTransform().inverse() * convex->getWorldTransform();
    btVector3 lo, hi;
    convex->getCollisionShape()->getAabb(inLand, lo, hi);
    const btScalar extra = grid_->getMargin() + out->m_closestPointDistanceThreshold;
    const btVector3 grow(extra, extra, extra);
    return grid_->Below(lo - grow, hi + grow);
  }

  bool swapped_;
  btPersistentManifold* manifold_;
  const btCollisionShape* shape_ = nullptr;
  const LandShape* grid_ = nullptr;
};

template <bool kSwapped>
struct LandContactMaker : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(LandContact));
    return new (mem) LandContact(ci, a, b, kSwapped);
  }
};

}  // namespace

void UseLandContacts(btCollisionDispatcher& dispatcher) {
  static LandContactMaker<false> convexFirst;
  static LandContactMaker<true> landFirst;
  for (int convex = 0; convex < CONCAVE_SHAPES_START_HERE; ++convex) {
    dispatcher.registerCollisionCreateFunc(convex, TERRAIN_SHAPE_PROXYTYPE, &convexFirst);
    dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, convex, &landFirst);
  }
}

}  // namespace physics_detail

namespace {

// Bullet reads the heights where they are: they live as long as the shape. At a world height
// scale of 1 they are the collider's own, shared; otherwise a scaled copy.
struct HeightfieldShape : physics_detail::Shape {
  ~HeightfieldShape() override { shape.reset(); }
  std::shared_ptr<const std::vector<float>> heights;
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
  heights_ = std::make_shared<const std::vector<float>>(std::move(heights));
  low_ = high_ = 0.0f;
  if (!heights_->empty()) {
    auto [lo, hi] = std::minmax_element(heights_->begin(), heights_->end());
    low_ = *lo;
    high_ = *hi;
  }
  // Bullet centres the grid on its bounds: the centre puts grid point (0, 0) at the origin.
  SetCenter({(columns_ - 1) * cell_ * 0.5f, (low_ + high_) * 0.5f, (rows_ - 1) * cell_ * 0.5f});
}

std::unique_ptr<physics_detail::Shape> HeightfieldCollider::CreateShape(Vec3 worldScale) const {
  if (!heights_ || heights_->empty()) return nullptr;
  auto s = std::make_unique<HeightfieldShape>();
  if (worldScale.y == 1.0f) {
    s->heights = heights_;
  } else {
    auto scaled = std::make_shared<std::vector<float>>(heights_->size());
    for (size_t k = 0; k < heights_->size(); ++k) (*scaled)[k] = (*heights_)[k] * worldScale.y;
    s->heights = std::move(scaled);
  }
  auto shape = std::make_unique<physics_detail::LandShape>(columns_, rows_, s->heights->data(), low_ * worldScale.y,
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
