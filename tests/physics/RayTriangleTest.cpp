#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/physics/internal/RayTriangle.h"

namespace pl::testing {
namespace {

// Keeps every hit reported, as raw bytes, and shortens the ray like a closest-hit search.
struct Hits final : btTriangleRaycastCallback {
  Hits(const btVector3& from, const btVector3& to, unsigned flags) : btTriangleRaycastCallback(from, to, flags) {}
  btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
    log.append(reinterpret_cast<const char*>(&normal), sizeof normal);
    log.append(reinterpret_cast<const char*>(&fraction), sizeof fraction);
    log += std::to_string(part) + "/" + std::to_string(triangle) + ";";
    return fraction;
  }
  std::string log;
};

// The inline test must report what Bullet's own reports, bit for bit, for rays through, beside,
// along and exactly onto the edges and corners of triangles of every shape, either way round.
TEST(RayTriangle, ReportsTheHitsBulletsOwnTestReports) {
  std::mt19937 random(23);
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f), small(-1.0f, 1.0f), unit(0.0f, 1.0f);
  const unsigned flagSets[] = {0, btTriangleRaycastCallback::kF_FilterBackfaces,
                               btTriangleRaycastCallback::kF_KeepUnflippedNormal};
  int hitsSeen = 0;
  for (int n = 0; n < 200000; ++n) {
    btVector3 v[3];
    const btVector3 centre(coord(random), coord(random) * 0.1f, coord(random));
    const float size = n % 7 == 0 ? 1e-3f : 8.0f * unit(random) + 0.01f;
    for (btVector3& p : v) p = centre + btVector3(small(random), small(random) * 0.3f, small(random)) * size;
    if (n % 11 == 0) v[2] = v[0] + (v[1] - v[0]) * 0.5f;  // no area at all
    // Aim at a point of the triangle's plane: inside, on an edge, on a corner or outside.
    float a = unit(random), b = unit(random);
    switch (n % 5) {
      case 0: a = 0.0f; break;
      case 1: b = 1.0f - a; break;
      case 2: a = b = 0.0f; break;
      default: break;
    }
    if (n % 13 == 0) a = b = 1.2f;
    const btVector3 aim = v[0] + (v[1] - v[0]) * a + (v[2] - v[0]) * b;
    btVector3 up(small(random) * 0.2f, 1.0f, small(random) * 0.2f);
    if (n % 17 == 0) up = (v[1] - v[0]);  // along the triangle
    const float above = n % 19 == 0 ? 0.0f : 0.5f + unit(random);
    const btVector3 from = aim + up * above, to = aim - up * (n % 3 == 0 ? -0.2f : 0.7f + unit(random));
    const unsigned flags = flagSets[n % 3];
    Hits bullet(n % 2 ? from : to, n % 2 ? to : from, flags), ours(n % 2 ? from : to, n % 2 ? to : from, flags);
    if (n % 23 == 0) bullet.m_hitFraction = ours.m_hitFraction = unit(random);
    bullet.processTriangle(v, 4, n);
    physics_detail::RayAgainstTriangle(ours, v[0], v[1], v[2], 4, n);
    ASSERT_EQ(bullet.log, ours.log) << "case " << n;
    ASSERT_EQ(std::memcmp(&bullet.m_hitFraction, &ours.m_hitFraction, sizeof(btScalar)), 0) << "case " << n;
    hitsSeen += !bullet.log.empty();
  }
  EXPECT_GT(hitsSeen, 50000);  // the cases reach the hit path, not only the early outs
}

}  // namespace
}  // namespace pl::testing
