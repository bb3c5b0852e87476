// The land and road of the race tracks: files that describe them, the land meeting the road
// without showing through it, and the road's height being what the cars drive on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TrackFixture.h"
#include "content/tracks/TrackLayout.h"
#include "content/tracks/TrackScenery.h"
#include "content/tracks/TrackTerrain.h"

namespace pl::testing {
namespace {

constexpr const char* kBase = R"("scene": "T", "centerline": [[0, 0], [0, 100], [100, 100]], "checkpoints": [0],
  "grid": [{"behind": 0}, {"behind": 0, "across": 3}])";

// The base alone is a valid track, so the one appended member is what gets refused. The reason is
// compared as a whole string, so rewording a message in the loader means changing it here too.
TEST(TrackLand, BrokenLandOrSkyIsRefusedWithTheReason) {
  struct Case {
    const char* extra;
    const char* reason;
  } cases[] = {
      {R"("elevation": [0, 1])", "\"elevation\" must give one height per centre-line point"},
      {R"("elevation": [0, "high", 2])", "\"elevation\" must give one height per centre-line point"},
      {R"("terrain": {"cell": 0.1})", "\"terrain\" \"cell\" must be 1 to 50 metres"},
      {R"("terrain": {"hills": "big"})", "\"hills\" must be a number"},
      {R"("sky": {"zenith": [1, 1]})", "\"zenith\" must be a list of 3 numbers"},
      {R"("scatter": [{"kind": "palm", "count": 3}])", "a scatter \"kind\" must be \"pine\" or \"rock\""},
      {R"("scatter": [{"kind": "pine", "count": 3, "near": 50, "far": 10}])", "a scatter's ranges must not run backwards"},
      // Far-off points would resample the road into billions of waypoints.
      {R"("elevation": [0, 666666666666666660, 2])", "every point and height must lie within 20000 metres of the origin"},
      {R"("centerline": [[0, 0], [0, 1e30], [100, 100]])", "every point and height must lie within 20000 metres of the origin"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(TrackLayout::FromJson(std::string("{") + kBase + ", " + c.extra + "}", &why)) << c.extra;
    EXPECT_EQ(why, c.reason) << c.extra;
  }
}

// Heights in the file are measured from the road. The road is 20 high at (0, 100), so a camera
// written with y 5 there must end up at 20 + 5 = 25, while the look-at point with y 0 at the
// origin lands on the road's own 10.
TEST(TrackLand, GridAndCamerasStandAboveTheRoadAtTheirPlace) {
  auto t = TrackLayout::FromJson(std::string("{") + kBase +
                                 R"(, "elevation": [10, 20, 30], "endCamera": {"at": [0, 5, 100], "lookAt": [0, 0, 0]}})");
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->grid[0].position.y, 10.0f, 0.3f);
  EXPECT_NEAR(t->endCameraAt.y, 25.0f, 0.3f);
  EXPECT_NEAR(t->endCameraLookAt.y, 10.0f, 0.3f);
  for (Vec3 w : t->waypoints) EXPECT_NEAR(w.y, t->RoadHeightAt({w.x, w.z}), 0.3f);
}

// Along both shipped tracks, the land under the road and at its edges stays just below the road
// surface (never through it, never a step a wheel falls into).
class ShippedTrackLand : public TrackFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedTrackLand, TheLandMeetsTheRoadJustBelowItsSurface) {
  auto track = TrackLayout::LoadFile(ShippedData() / "tracks" / GetParam());
  ASSERT_TRUE(track);
  TrackTerrain land(*track);
  std::vector<Vec3> line = track->SmoothLine(8);
  float half = track->roadWidth * 0.5f;
  // Stops one short of the end, since each point needs the next one to give the road's direction.
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    Vec3 p = line[i], along = line[i + 1] - line[i];
    // The climb is dropped before the cross product, so the sideways vector is level and q keeps
    // p's height. A road heading along +z gives (1, 0, 0); the sign does not matter, because the
    // offsets are the same on both sides.
    Vec3 left = glm::normalize(glm::cross(Vec3(0, 1, 0), Vec3(along.x, 0, along.z)));
    // From edge to edge: a road 8 metres wide is sampled at -4, -2, 0, 2 and 4.
    for (float across : {-half, -half * 0.5f, 0.0f, half * 0.5f, half}) {
      Vec3 q = p + left * across;
      float gap = p.y - land.HeightAt({q.x, q.z});
      EXPECT_GT(gap, 0.02f) << "the land shows through the road at point " << i;
      EXPECT_LT(gap, 0.6f) << "a step under the road at point " << i;
    }
  }
}

// The nearest road found through the centre line's buckets is the one every segment would give:
// on and beside the road, far out on the land, across bucket corners and beyond the land's edge.
TEST_P(ShippedTrackLand, TheNearestRoadIsTheNearestOfAllSegments) {
  auto track = TrackLayout::LoadFile(ShippedData() / "tracks" / GetParam());
  ASSERT_TRUE(track);
  TrackTerrain land(*track);
  std::vector<Vec3> line = track->SmoothLine(8);
  Vec2 lo = land.boundsMin() - Vec2(30.0f), hi = land.boundsMax() + Vec2(30.0f);
  for (float z = lo.y; z <= hi.y; z += 7.3f)
    for (float x = lo.x; x <= hi.x; x += 7.3f) {
      Vec2 p(x, z);
      float best = 1e30f;
      for (size_t i = 0; i + 1 < line.size(); ++i) {
        Vec2 a(line[i].x, line[i].z), ab = Vec2(line[i + 1].x, line[i + 1].z) - a;
        if (glm::dot(ab, ab) < 1e-8f) continue;
        float k = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::distance(p, a + ab * k));
      }
      ASSERT_NEAR(land.NearestRoad(p).edge, best - track->roadWidth * 0.5f, 1e-3f) << x << ", " << z;
    }
}

// The land of both shipped tracks is exactly what it was when the tracks were made: every
// height, and every piece's vertices, colours and texture coordinates, to the bit (a faster build
// must not move the land under a car or change a race).
TEST_P(ShippedTrackLand, TheLandIsBuiltToTheBit) {
  auto track = TrackLayout::LoadFile(ShippedData() / "tracks" / GetParam());
  ASSERT_TRUE(track);
  TrackTerrain land(*track);
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](const void* data, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
  };
  add(land.heights().data(), land.heights().size() * sizeof(float));
  uint64_t heights = hash;
  for (const auto& piece : land.Pieces(24, track->groundColor)) {
    add(piece->vertices.data(), piece->vertices.size() * sizeof(Vec3));
    add(piece->colors.data(), piece->colors.size() * sizeof(Color));
    add(piece->uvs.data(), piece->uvs.size() * sizeof(Vec2));
    add(piece->indices.data(), piece->indices.size() * sizeof(uint32_t));
  }
  const bool winter = std::string(GetParam()) == "winter_circuit.json";
  EXPECT_EQ(heights, winter ? 0xae5433a5ee551da2ull : 0xe5f930558dee963bull) << "the heights moved";
  EXPECT_EQ(hash, winter ? 0x036a1ead72857714ull : 0xe5c4cba47f1dd30aull) << "the pieces changed";
}

// Kerbs run the length of a bend: no kerb or break between kerbs on one side is a few metres long.
TEST_P(ShippedTrackLand, KerbsRunWithoutGapsThroughEachBend) {
  auto track = TrackLayout::LoadFile(ShippedData() / "tracks" / GetParam());
  ASSERT_TRUE(track);
  std::vector<Vec3> line = track->SmoothLine(8);
  std::vector<int> sides = TrackScenery::KerbSides(*track);
  ASSERT_EQ(sides.size() + 1, line.size());
  EXPECT_TRUE(std::any_of(sides.begin(), sides.end(), [](int s) { return s != 0; })) << "the bends have kerbs";
  // Runs of equal sides with their lengths; a ring's first and last runs are one.
  std::vector<std::pair<int, float>> runs;
  for (size_t i = 0; i < sides.size(); ++i) {
    float leg = glm::distance(line[i], line[i + 1]);
    if (runs.empty() || runs.back().first != sides[i]) runs.push_back({sides[i], 0.0f});
    runs.back().second += leg;
  }
  if (track->closed && runs.size() > 1 && runs.front().first == runs.back().first) {
    runs.front().second += runs.back().second;
    runs.pop_back();
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].first != 0) {
      EXPECT_GT(runs[r].second, 8.0f) << "a stub of kerb, run " << r;
      continue;
    }
    bool between = r > 0 && r + 1 < runs.size() && runs[r - 1].first == runs[r + 1].first;
    if (between) {
      EXPECT_GT(runs[r].second, 12.0f) << "a gap in a kerb, run " << r;
    }
  }
}

// The values are file names inside the shipped data's "tracks" directory; a new track is checked
// once its name is added here.
INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrackLand, ::testing::Values("winter_circuit.json", "mountain_time_attack.json"));

class MountainRoad : public TrackFixture {};

TEST_F(MountainRoad, TheCarsDriveOnTheRoadsHeightAlongTheClimb) {
  LoadNow(tracks::kMountainTimeAttack);
  Step();
  auto track = engine.resources().Load<TrackLayout>(std::string("Tracks/") + tracks::kMountainTimeAttack);
  float lo = 1e9f, hi = -1e9f;
  for (Vec3 p : track->centerline) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  // Guards the test itself: on a nearly flat track the ray checks below would say little about
  // height.
  EXPECT_GT(hi - lo, 20.0f) << "the mountain road climbs";
  auto* physics = PhysicsWorld::Of(engine);
  ASSERT_NE(physics, nullptr);
  for (Vec3 p : track->Resampled(40.0f)) {
    RaycastHit hit;
    // The ray starts 30 metres above the road and is 60 long, so it finds ground down to 30 metres
    // below. A miss ends the test, as there is no hit point to compare.
    ASSERT_TRUE(physics->Raycast(p + Vec3(0, 30, 0), Vec3(0, -1, 0), 60.0f, &hit)) << "no ground at " << p.z;
    EXPECT_NEAR(hit.point.y, p.y, 0.15f) << "at " << p.x << ", " << p.z;
  }
}

}  // namespace
}  // namespace pl::testing
