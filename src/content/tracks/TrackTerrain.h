#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/graphics/Mesh.h"

namespace pl {

struct TrackLayout;

// The land round a track: heights on a grid that meet the road just below its surface, rise
// into banks and hills away from it and climb at the edges. The road itself is a separate mesh.
class TrackTerrain {
 public:
  explicit TrackTerrain(const TrackLayout& track);

  // Ground height at (x, z); outside the grid, the height at its nearest edge.
  float HeightAt(Vec2 xz) const;
  // Metres from the nearest road edge (negative on the road) and the road's height there.
  struct RoadPlace {
    float edge = 0.0f;
    float height = 0.0f;
    Vec2 direction{0, 1};  // along the road at that place
  };
  RoadPlace NearestRoad(Vec2 xz) const;

  Vec2 boundsMin() const { return min_; }
  Vec2 boundsMax() const { return max_; }
  // The grid: `columns() x rows()` heights, x fastest, `cell()` metres apart from boundsMin().
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  float cell() const { return cell_; }
  const std::vector<float>& heights() const { return heights_; }
  // The land in square pieces of about `cellsPerPiece` grid cells, with vertex colours (the
  // ground colour, gravel by the road, rock on steep slopes) and texture coordinates every 8 m.
  std::vector<std::shared_ptr<Mesh>> Pieces(int cellsPerPiece, Color ground) const;

 private:
  // The land's height at grid point xz, given its nearest road and the all-of-the-road average
  // height there (NaN for none; unused near the road).
  float Sample(Vec2 xz, const RoadPlace& road, float spread) const;
  // The all-of-the-road average for a handful of points at once.
  void Spread(const Vec2* xz, float* out) const;
  Vec2 GridPoint(size_t index) const;
  // The nearest centre-line segment to xz by a scan of all of them (outside the buckets).
  RoadPlace ScanRoad(Vec2 xz) const;
  // NearestRoad with the segment nearest to a point close by as a hint; sets it to this point's.
  RoadPlace NearestRoad(Vec2 xz, uint32_t* hint) const;
  void FillBuckets();
  float Vertex(int i, int j) const { return heights_[static_cast<size_t>(j) * columns_ + i]; }

  const TrackLayout& track_;
  std::vector<Vec3> line_;
  Vec2 min_{0.0f}, max_{0.0f};
  int columns_ = 0, rows_ = 0;
  float cell_ = 5.0f;
  std::vector<float> heights_;
  std::vector<float> edges_;  // each grid point's NearestRoad edge
  // For each square bucket over the land's area, the centre line's segments that can be the
  // nearest to some point in it: NearestRoad tests only those instead of every segment (the
  // land's build asks for every grid point).
  static constexpr float kBucket = 24.0f;
  int bucketColumns_ = 0, bucketRows_ = 0;
  std::vector<std::vector<uint32_t>> buckets_;
  struct Reach {
    Vec2 centre;
    float radius;
  };
  std::vector<Reach> reach_;  // a circle round each segment
};

}  // namespace pl
