/*
 * Checks that a seeded generator repeats its sequence exactly and keeps to its bounds: integers
 * leave out the upper end, floats include it. Seed and draw count together decide each result, so
 * adding or reordering draws changes the values that follow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/engine/Random.h"

namespace pl {
namespace {

// Mixes the three kinds of draw, as they advance the same generator. A double holds int and float
// values exactly, so lists can be compared with plain equality.
std::vector<double> Draws(Random& random, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(random.Range(0, 1000));
    out.push_back(random.Range(-5.0f, 5.0f));
    out.push_back(random.Value());
  }
  return out;
}

TEST(Random, SameSeedSameSequence) {
  Random a(1234), b(1234), c(4321);
  std::vector<double> first = Draws(a, 50);
  EXPECT_EQ(first, Draws(b, 50));
  EXPECT_NE(first, Draws(c, 50));
  // The generator is 150 calls into its sequence here, so reseeding must reset its whole state.
  a.Seed(1234);
  EXPECT_EQ(first, Draws(a, 50));
}

// Pinned output: a change here changes every seeded sequence of the game on every platform.
TEST(Random, SequenceIsPinned) {
  Random random(42);
  std::vector<int> ints;
  for (int i = 0; i < 5; ++i) ints.push_back(random.Range(0, 100));
  EXPECT_EQ(ints, (std::vector<int>{42, 67, 76, 14, 26}));
  EXPECT_FLOAT_EQ(random.Value(), 0.77969104f);
}

TEST(Random, IntegerUpperBoundExcluded) {
  struct Case { int min, max; };
  const Case cases[] = {{0, 3}, {-2, 2}, {10, 11}};
  Random random(9);
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
      int v = random.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // With at most 4 values and 3000 draws, a value that never comes up is practically impossible;
    // {-2, 2} must give 4 distinct ones.
    EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
  }
}

TEST(Random, EmptyOrReversedIntRangeGivesMin) {
  Random random(1);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 2), 5);
  for (int i = 0; i < 100; ++i) {
    // The width of this range, 4294967295, does not fit an int.
    int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    int id = random.Range(0, INT_MAX);
    ASSERT_GE(id, 0);
  }
}

TEST(Random, FloatBoundsIncluded) {
  EXPECT_EQ(Random::UnitFromBits(0u), 0.0f);
  EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
  Random random(3);
  float low = 1, high = -1;
  double sum = 0;
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) {
    float v = random.Range(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
    low = std::min(low, v);
    high = std::max(high, v);
    float u = random.Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    sum += u;
  }
  // About 50 of the 100000 draws should fall within 0.001 of each end.
  EXPECT_LT(low, -0.999f);
  EXPECT_GT(high, 0.999f);
  EXPECT_NEAR(sum / draws, 0.5, 0.01);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  float reversed = random.Range(2.0f, 1.0f);
  EXPECT_TRUE(reversed >= 1.0f && reversed <= 2.0f);
}

}  // namespace
}  // namespace pl
