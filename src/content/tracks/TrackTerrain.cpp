#include "content/tracks/TrackTerrain.h"

#include <algorithm>
#include <cmath>

#include "content/tracks/TrackLayout.h"
#include "platform/engine/Parallel.h"

namespace pl {
namespace {

// Eases from 0 at a to 1 at b, flat at both ends. With a greater than b it falls instead, as the
// rim in Sample uses it. The two must differ, or it divides by zero.
float Smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// A repeatable value from 0 to 1, both included, for a grid point. The arithmetic is unsigned so
// that overflow and negative coordinates wrap in a defined way.
float Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

float Noise(Vec2 p, uint32_t seed) {
  // Floor rather than truncation keeps cells continuous below zero: -0.3 falls in cell -1 at
  // fraction 0.7.
  float x0 = std::floor(p.x), y0 = std::floor(p.y);
  float fx = p.x - x0, fy = p.y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  int i = static_cast<int>(x0), j = static_cast<int>(y0);
  float a = Hash(i, j, seed), b = Hash(i + 1, j, seed), c = Hash(i, j + 1, seed), d = Hash(i + 1, j + 1, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Rolling hills from -1 to 1.
float Hills(Vec2 p, uint32_t seed) {
  // The weights add up to 1, so the sum stays within 0 to 1 before it is stretched to -1 to 1.
  float n = Noise(p, seed) * 0.6f + Noise(p * 2.1f + Vec2(5.3f), seed + 1) * 0.3f + Noise(p * 4.3f, seed + 2) * 0.1f;
  return n * 2.0f - 1.0f;
}

// Grid points whose all-of-the-road average is worked out together, lane by lane: each lane
// does the same arithmetic in the same order as one point alone would.
constexpr int kLanes = 8;
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));

// The road surface sits this far above the land beside it, so the land never shows through.
constexpr float kUnderRoad = 0.08f;
constexpr float kShoulder = 3.0f;   // gravel strip beyond the road edge
constexpr float kLandStart = 6.0f;  // where banks and hills may begin

}  // namespace

TrackTerrain::TrackTerrain(const TrackLayout& track) : track_(track), line_(track.SmoothLine(8)) {
  const TrackTerrainShape& shape = track.terrain;
  cell_ = shape.cell;
  Vec2 lo(1e9f), hi(-1e9f);
  for (Vec3 p : line_) lo = glm::min(lo, Vec2(p.x, p.z)), hi = glm::max(hi, Vec2(p.x, p.z));
  lo -= Vec2(shape.margin + track.roadWidth);
  hi += Vec2(shape.margin + track.roadWidth);
  columns_ = static_cast<int>(std::ceil((hi.x - lo.x) / cell_)) + 1;
  rows_ = static_cast<int>(std::ceil((hi.y - lo.y) / cell_)) + 1;
  min_ = lo;
  max_ = lo + Vec2(static_cast<float>(columns_ - 1), static_cast<float>(rows_ - 1)) * cell_;
  FillBuckets();
  const size_t points = static_cast<size_t>(columns_) * rows_;
  heights_.resize(points);
  edges_.resize(points);
  // Every grid point's height depends on that point alone, so the grid is built in bands of rows
  // side by side, each point's arithmetic the same as in one pass.
  ParallelBands(static_cast<size_t>(rows_), 8, [&](size_t firstRow, size_t endRow) {
    const size_t first = firstRow * columns_, end = endRow * columns_;
    std::vector<RoadPlace> roads(end - first);
    std::vector<float> spreads(end - first, 0.0f);
    std::vector<uint32_t> far;  // points where the land leaves the road's height
    uint32_t hint = 0;
    for (size_t n = first; n < end; ++n) {
      roads[n - first] = NearestRoad(GridPoint(n), &hint);
      edges_[n] = roads[n - first].edge;
      if (roads[n - first].edge > kLandStart) far.push_back(static_cast<uint32_t>(n));
    }
    for (size_t at = 0; at < far.size(); at += kLanes) {
      Vec2 p[kLanes];
      float out[kLanes];
      const size_t count = std::min<size_t>(kLanes, far.size() - at);
      for (size_t l = 0; l < kLanes; ++l) p[l] = GridPoint(far[at + std::min(l, count - 1)]);
      Spread(p, out);
      for (size_t l = 0; l < count; ++l) spreads[far[at + l] - first] = out[l];
    }
    for (size_t n = first; n < end; ++n) heights_[n] = Sample(GridPoint(n), roads[n - first], spreads[n - first]);
  });
}

Vec2 TrackTerrain::GridPoint(size_t n) const {
  const int i = static_cast<int>(n % static_cast<size_t>(columns_)), j = static_cast<int>(n / static_cast<size_t>(columns_));
  return min_ + Vec2(static_cast<float>(i), static_cast<float>(j)) * cell_;
}

namespace {
// Distance from xz to segment i of the line and where along it; false for a segment of no length.
bool ToSegment(const std::vector<Vec3>& line, size_t i, Vec2 xz, float* d, float* k) {
  Vec2 a(line[i].x, line[i].z), b(line[i + 1].x, line[i + 1].z);
  Vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  if (len2 < 1e-8f) return false;
  *k = std::clamp(glm::dot(xz - a, ab) / len2, 0.0f, 1.0f);
  *d = glm::distance(xz, a + ab * *k);
  return true;
}

Vec2 DirectionOf(const std::vector<Vec3>& line, size_t i) {
  Vec2 ab(line[i + 1].x - line[i].x, line[i + 1].z - line[i].z);
  return ab / std::sqrt(glm::dot(ab, ab));
}
}  // namespace

void TrackTerrain::FillBuckets() {
  if (line_.size() < 2 || !(max_.x > min_.x) || !(max_.y > min_.y)) return;
  bucketColumns_ = static_cast<int>(std::ceil((max_.x - min_.x) / kBucket)) + 1;
  bucketRows_ = static_cast<int>(std::ceil((max_.y - min_.y) / kBucket)) + 1;
  buckets_.assign(static_cast<size_t>(bucketColumns_) * bucketRows_, {});
  // Each segment lies within `radius` of its midpoint; the radius is padded by a centimetre so
  // that rounding never passes over a segment that could be the nearest.
  reach_.resize(line_.size());
  for (size_t s = 0; s + 1 < line_.size(); ++s) {
    Vec2 a(line_[s].x, line_[s].z), b(line_[s + 1].x, line_[s + 1].z);
    reach_[s] = {(a + b) * 0.5f, glm::distance(a, b) * 0.5f + 0.01f};
  }
  const float halfDiagonal = kBucket * 0.5f * std::sqrt(2.0f);
  ParallelBands(static_cast<size_t>(bucketRows_), 2, [&](size_t firstRow, size_t endRow) {
    std::vector<float> toCentre(line_.size());
    for (int j = static_cast<int>(firstRow); j < static_cast<int>(endRow); ++j)
      for (int i = 0; i < bucketColumns_; ++i) {
        Vec2 centre = min_ + (Vec2(static_cast<float>(i), static_cast<float>(j)) + Vec2(0.5f)) * kBucket;
        float nearest = 1e30f;
        for (size_t s = 0; s + 1 < line_.size(); ++s) {
          float k;
          if (!ToSegment(line_, s, centre, &toCentre[s], &k)) toCentre[s] = 1e30f;
          nearest = std::min(nearest, toCentre[s]);
        }
        // Every point of the bucket is within nearest + halfDiagonal of the segment nearest its
        // centre, and at least toCentre - halfDiagonal from any other: a segment beyond
        // nearest + 2 halfDiagonal is nearest to none of them.
        auto& bucket = buckets_[static_cast<size_t>(j) * bucketColumns_ + i];
        for (size_t s = 0; s + 1 < line_.size(); ++s)
          if (toCentre[s] <= nearest + 2.0f * halfDiagonal + 0.05f) bucket.push_back(static_cast<uint32_t>(s));
      }
  });
}

TrackTerrain::RoadPlace TrackTerrain::ScanRoad(Vec2 xz) const {
  RoadPlace out;
  float best = 1e30f;
  for (size_t i = 0; i + 1 < line_.size(); ++i) {
    float d, k;
    if (ToSegment(line_, i, xz, &d, &k) && d < best) {
      best = d;
      out.height = line_[i].y + (line_[i + 1].y - line_[i].y) * k;
      out.direction = DirectionOf(line_, i);
    }
  }
  out.edge = best - track_.roadWidth * 0.5f;
  return out;
}

TrackTerrain::RoadPlace TrackTerrain::NearestRoad(Vec2 xz) const { return NearestRoad(xz, nullptr); }

TrackTerrain::RoadPlace TrackTerrain::NearestRoad(Vec2 xz, uint32_t* hint) const {
  if (buckets_.empty() || !(xz.x >= min_.x && xz.y >= min_.y && xz.x <= max_.x && xz.y <= max_.y)) return ScanRoad(xz);
  const int bi = std::min(static_cast<int>((xz.x - min_.x) / kBucket), bucketColumns_ - 1);
  const int bj = std::min(static_cast<int>((xz.y - min_.y) / kBucket), bucketRows_ - 1);
  // A segment that cannot come nearer than `bound` is passed over: no nearer than the hinted
  // segment (the last point's nearest, usually near this one too), then than the nearest so far.
  float bound = 1e30f;
  if (hint && *hint + 1 < line_.size()) {
    float d, k;
    if (ToSegment(line_, *hint, xz, &d, &k)) bound = d;
  }
  // The candidates are in line order: the first of equally near segments wins, as in the scan.
  float best = 1e30f, bestK = 0.0f;
  size_t bestIndex = line_.size();
  for (uint32_t s : buckets_[static_cast<size_t>(bj) * bucketColumns_ + bi]) {
    Vec2 m = xz - reach_[s].centre;
    float r = std::min(bound, best) + reach_[s].radius;
    if (r < 1e29f && glm::dot(m, m) > r * r) continue;
    float d, k;
    if (ToSegment(line_, s, xz, &d, &k) && d < best) {
      best = d;
      bestK = k;
      bestIndex = s;
    }
  }
  if (bestIndex >= line_.size()) return ScanRoad(xz);
  if (hint) *hint = static_cast<uint32_t>(bestIndex);
  RoadPlace out;
  out.height = line_[bestIndex].y + (line_[bestIndex + 1].y - line_[bestIndex].y) * bestK;
  out.direction = DirectionOf(line_, bestIndex);
  out.edge = best - track_.roadWidth * 0.5f;
  return out;
}

void TrackTerrain::Spread(const Vec2* p, float* out) const {
  Lanes px, pz, weight{}, sum{};
  for (int l = 0; l < kLanes; ++l) px[l] = p[l].x, pz[l] = p[l].y;
  for (const Vec3& q : line_) {
    Lanes dx = q.x - px, dz = q.z - pz;
    Lanes d2 = (dx * dx + dz * dz) + 400.0f;
    Lanes w = 1.0f / (d2 * d2);
    weight += w;
    sum += w * q.y;
  }
  for (int l = 0; l < kLanes; ++l) out[l] = weight[l] > 0.0f ? sum[l] / weight[l] : NAN;
}

float TrackTerrain::Sample(Vec2 p, const RoadPlace& road, float spread) const {
  const TrackTerrainShape& shape = track_.terrain;
  float land = Smooth(kLandStart, kLandStart + 40.0f, road.edge);
  float h = road.height;
  // Far from the road, heights follow all of it (weighted by nearness, `spread`) rather than the
  // nearest piece, so the land between two stretches at different heights has no step. Near it
  // the land keeps the road's height and has no hills.
  if (land != 0.0f) h += ((std::isnan(spread) ? road.height : spread) - road.height) * land;
  h -= kUnderRoad + 0.3f * Smooth(0.0f, kShoulder, road.edge);
  // Far from the bank its bell is exactly 0 (below -104 the exponential rounds to 0), which the
  // exponential reaches only by its slow underflow path.
  const float bell = -std::pow((road.edge - 11.0f) / 3.5f, 2.0f);
  h += shape.bank * (bell <= -104.0f ? 0.0f : std::exp(bell)) * Smooth(kLandStart, kLandStart + 3.0f, road.edge);
  if (land != 0.0f) h += shape.hills * Hills(p / shape.hillSize, shape.seed) * land;
  // The land's edge climbs, so its end never shows.
  Vec2 lo = glm::min(min_, max_), hi = glm::max(min_, max_);
  float toEdge = std::min({p.x - lo.x, hi.x - p.x, p.y - lo.y, hi.y - p.y});
  if (hi.x > lo.x) h += shape.rim * Smooth(shape.margin * 0.55f, 0.0f, toEdge) * Smooth(20.0f, 60.0f, road.edge);
  return h;
}

float TrackTerrain::HeightAt(Vec2 xz) const {
  if (columns_ < 2 || rows_ < 2) return 0.0f;
  Vec2 g = (xz - min_) / cell_;
  // Stops just short of the last vertex so that i + 1 exists: with 41 columns the largest i is 39.
  g.x = std::clamp(g.x, 0.0f, static_cast<float>(columns_ - 1) - 1e-3f);
  g.y = std::clamp(g.y, 0.0f, static_cast<float>(rows_ - 1) - 1e-3f);
  int i = static_cast<int>(g.x), j = static_cast<int>(g.y);
  float fx = g.x - i, fy = g.y - j;
  // The same two triangles per cell as the mesh: split along the (i, j)-(i+1, j+1) diagonal.
  float h00 = Vertex(i, j), h10 = Vertex(i + 1, j), h01 = Vertex(i, j + 1), h11 = Vertex(i + 1, j + 1);
  if (fx >= fy) return h00 + (h10 - h00) * fx + (h11 - h10) * fy;
  return h00 + (h11 - h01) * fx + (h01 - h00) * fy;
}

std::vector<std::shared_ptr<Mesh>> TrackTerrain::Pieces(int cellsPerPiece, Color ground) const {
  cellsPerPiece = std::max(cellsPerPiece, 1);
  const TrackTerrainShape& shape = track_.terrain;
  const int across = columns_ > 1 ? (columns_ - 2) / cellsPerPiece + 1 : 0;
  const int down = rows_ > 1 ? (rows_ - 2) / cellsPerPiece + 1 : 0;
  std::vector<std::shared_ptr<Mesh>> out(static_cast<size_t>(across) * down);
  // Each piece is made from the finished grid alone, so they are made side by side.
  ParallelBands(out.size(), 4, [&](size_t firstPiece, size_t endPiece) {
    for (size_t n = firstPiece; n < endPiece; ++n) {
      const int pi = static_cast<int>(n % across) * cellsPerPiece, pj = static_cast<int>(n / across) * cellsPerPiece;
      int i1 = std::min(pi + cellsPerPiece, columns_ - 1), j1 = std::min(pj + cellsPerPiece, rows_ - 1);
      auto mesh = std::make_shared<Mesh>();
      mesh->kind = Mesh::Kind::Triangles;
      int w = i1 - pi + 1;
      for (int j = pj; j <= j1; ++j)
        for (int i = pi; i <= i1; ++i) {
          Vec2 xz = min_ + Vec2(static_cast<float>(i), static_cast<float>(j)) * cell_;
          float h = Vertex(i, j);
          mesh->vertices.push_back({xz.x, h, xz.y});
          mesh->uvs.push_back(xz / 8.0f);
          float dx = Vertex(std::min(i + 1, columns_ - 1), j) - Vertex(std::max(i - 1, 0), j);
          float dz = Vertex(i, std::min(j + 1, rows_ - 1)) - Vertex(i, std::max(j - 1, 0));
          float slope = std::sqrt(dx * dx + dz * dz) / (2.0f * cell_);
          float edge = edges_[static_cast<size_t>(j) * columns_ + i];
          float tint = 0.93f + 0.14f * Noise(xz / 23.0f, shape.seed + 9);
          Color c{ground.r * tint, ground.g * tint, ground.b * tint, 1};
          float rock = Smooth(0.45f, 0.8f, slope);
          float gravel = 1.0f - Smooth(kShoulder - 1.0f, kShoulder + 2.0f, edge);
          auto mix = [](Color a, Color b, float k) {
            return Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1};
          };
          c = mix(mix(c, shape.rock, rock), shape.shoulder, gravel);
          mesh->colors.push_back(c);
        }
      for (int j = 0; j < j1 - pj; ++j)
        for (int i = 0; i < i1 - pi; ++i) {
          uint32_t a = static_cast<uint32_t>(j * w + i), b = a + 1, c = a + w, d = c + 1;
          // Counter-clockwise from above, split along (i, j)-(i+1, j+1) as HeightAt assumes.
          mesh->indices.insert(mesh->indices.end(), {a, d, b, a, c, d});
        }
      out[n] = std::move(mesh);
    }
  });
  return out;
}

}  // namespace pl
