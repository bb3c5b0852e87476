/*
 * Pins the numeric results of the engine's math helpers: rounding, turns between Euler angles and
 * quaternions, blending of vectors and rotations, and the scalar functions. Many of the tests walk
 * a table of inputs and expected results, and name the failing row through SCOPED_TRACE or a
 * streamed value. Vectors are compared component by component, rotations by the size of their dot
 * product, and angles by the short way round the circle. The tests share helpers but no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <random>

#include "platform/engine/Math.h"

namespace pl {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// q and -q are the same rotation.
bool SameRotation(Quat a, Quat b, float tolerance = 1e-4f) {
  // For unit quaternions the dot product is the cosine of half the angle between them, so its size
  // is 1 for equal rotations. The cosine is flat near 1: a tolerance of 1e-4 admits rotations up
  // to about 1.6 degrees apart.
  return std::abs(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) - 1.0f) < tolerance;
}

// Measures the short way round, so 359 against 0 is a gap of 1 and not 359.
float AngleGap(float a, float b) { return std::abs(DeltaAngle(a, b)); }

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case { float value; int expected; };
  // 0.49999997f is the largest float below one half. Adding 0.5f to it already rounds to 1.0f, and
  // 1e7f + 1.0f plus 0.5f rounds to 10000002, so these two rows fail a floor(value + 0.5f)
  // implementation.
  const Case cases[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},   {3.5f, 4},  {-0.5f, 0}, {-1.5f, -2},
                        {-2.5f, -2}, {2.4f, 2},  {2.6f, 3},   {-2.6f, -3}, {0.0f, 0},  {7.0f, 7},
                        {0.49999997f, 0}, {1e7f + 1.0f, 10000001}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
    EXPECT_EQ(Round(c.value), static_cast<float>(c.expected)) << c.value;
  }
}

// Casting NaN or an out-of-range float to int is undefined in C++, so these inputs need an answer
// before any cast: 0 for NaN, the nearest int limit for the others.
TEST(Rounding, OutOfRangeSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(RoundToInt(std::nanf("")), 0);
  EXPECT_EQ(RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(RoundToInt(-1e20f), INT_MIN);
}

// The single-axis rows fix the sign of each turn, with +z as forward and +x as right. They cannot
// tell one order of turns from another; the two-axis rows pin it to z, then x, then y.
TEST(Euler, KnownTurnsOfTheAxes) {
  struct Case { Vec3 euler; Vec3 (*axis)(Quat); Vec3 expected; const char* what; };
  const Case cases[] = {
      {{0, 90, 0}, Forward, {1, 0, 0}, "yaw right"},
      {{90, 0, 0}, Forward, {0, -1, 0}, "pitch down"},
      {{0, 0, 90}, Right, {0, 1, 0}, "roll lifts right"},
      {{0, 0, 0}, Up, {0, 1, 0}, "identity"},
      // Order: x before y, so up tips to forward and then yaws to right.
      {{90, 90, 0}, Up, {1, 0, 0}, "x then y"},
      // Order: z before x, so right rolls to up and then pitches to forward.
      {{90, 0, 90}, Right, {0, 0, 1}, "z then x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(c.axis(EulerToQuat(c.euler)), c.expected);
  }
}

// Each pitch here is within 90 degrees of level, so the triple read back is the input itself,
// wrapped: -30 returns as 330 and a yaw of 720 as 0.
TEST(Euler, ReadsBackInZeroTo360) {
  struct Case { Vec3 in; Vec3 out; };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{30, 200, 10}, {30, 200, 10}},
      {{10, 350, 359}, {10, 350, 359}}, {{300, 45, 120}, {300, 45, 120}},
      {{-30, -90, -10}, {330, 270, 350}}, {{0, 720, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 back = QuatToEuler(EulerToQuat(c.in));
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    EXPECT_LT(AngleGap(back.x, c.out.x), 1e-3f);
    EXPECT_LT(AngleGap(back.y, c.out.y), 1e-3f);
    EXPECT_LT(AngleGap(back.z, c.out.z), 1e-3f);
  }
}

// One rotation can have several triples: (120, 10, 20) equals (60, 190, 200). The angles read back
// may therefore differ from the input, and only the rotations are compared.
TEST(Euler, GimbalAndFlippedPitchKeepTheRotation) {
  const Vec3 cases[] = {{90, 30, 0}, {90, 40, 10}, {270, 15, 60}, {-90, 0, 45},
                        {120, 10, 20}, {89.99f, 10, 20}, {180, 0, 0}};
  for (Vec3 euler : cases) {
    SCOPED_TRACE(testing::Message() << euler.x << "," << euler.y << "," << euler.z);
    Quat q = EulerToQuat(euler);
    Vec3 back = QuatToEuler(q);
    EXPECT_TRUE(SameRotation(EulerToQuat(back), q));
  }
  // At a pitch of 90, yaw and roll turn about the same line, so (90, 40, 10) is the same rotation
  // as (90, 30, 0). The reader must settle on the form with no roll, exactly 0. Pitch gets a wider
  // tolerance because a tiny error in a sine near 1 is a large one in the angle.
  Vec3 gimbal = QuatToEuler(EulerToQuat({90, 40, 10}));
  EXPECT_NEAR(gimbal.x, 90.0f, 1e-2f);
  EXPECT_EQ(gimbal.z, 0.0f);
}

TEST(Euler, RandomRotationsRoundTrip) {
  std::mt19937 engine(7);
  for (int i = 0; i < 2000; ++i) {
    // Steps of a tenth of a degree: pitch runs from -180 to 179.9, well past straight up and down,
    // yaw and roll from 0 to 359.9.
    Vec3 euler(engine() % 3600 / 10.0f - 180.0f, engine() % 3600 / 10.0f, engine() % 3600 / 10.0f);
    Quat q = EulerToQuat(euler);
    Vec3 back = QuatToEuler(q);
    for (int axis = 0; axis < 3; ++axis) {
      ASSERT_GE(back[axis], 0.0f);
      // The upper bound is strict. Wrapping a tiny negative angle by adding 360 can break it, as
      // -1e-6f + 360.0f rounds to 360.0f.
      ASSERT_LT(back[axis], 360.0f);
    }
    ASSERT_TRUE(SameRotation(EulerToQuat(back), q)) << euler.x << "," << euler.y << "," << euler.z;
  }
}

TEST(SlerpVec, TurnsByAngleAndBlendsLength) {
  // Sine and cosine of 45 degrees. Halfway between lengths 1 and 2 the result has length 1.5 at 45
  // degrees, so both components are 1.5 * h, about 1.06; a straight blend would give (0.5, 0, 1).
  const float h = std::sqrt(0.5f);
  struct Case { Vec3 a, b; float t; Vec3 expected; const char* what; };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 2}, 0.0f, {1, 0, 0}, "start"},
      {{1, 0, 0}, {0, 0, 2}, 1.0f, {0, 0, 2}, "end"},
      {{1, 0, 0}, {0, 0, 2}, 0.5f, {1.5f * h, 0, 1.5f * h}, "midpoint on the arc"},
      {{1, 0, 0}, {0, 0, 2}, 3.0f, {0, 0, 2}, "t above 1 clamps"},
      {{1, 0, 0}, {0, 0, 2}, -1.0f, {1, 0, 0}, "t below 0 clamps"},
      {{0, 0, 1}, {0, 0, 3}, 0.5f, {0, 0, 2}, "parallel"},
      {{0, 0, 0}, {0, 0, 2}, 0.5f, {0, 0, 1}, "zero start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(SlerpVec(c.a, c.b, c.t), c.expected);
  }
}

// Opposite vectors define no plane to turn in, so one has to be picked. Only the outcome is fixed:
// at halfway the result is at right angles to the start and has the mean length, 2 for lengths 1
// and 3.
TEST(SlerpVec, OppositeVectorsSwingThroughAPerpendicular) {
  struct Case { Vec3 a, b; };
  const Case cases[] = {{{0, 0, 1}, {0, 0, -3}}, {{0, 2, 0}, {0, -2, 0}}, {{1, 1, 0}, {-1, -1, 0}}};
  for (const Case& c : cases) {
    Vec3 mid = SlerpVec(c.a, c.b, 0.5f);
    EXPECT_NEAR(glm::dot(glm::normalize(mid), glm::normalize(c.a)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(mid), (glm::length(c.a) + glm::length(c.b)) / 2, 1e-4f);
    ExpectNear(SlerpVec(c.a, c.b, 1.0f), c.b);
  }
  // Horizontal opposites stay horizontal.
  EXPECT_NEAR(SlerpVec({0, 0, 1}, {0, 0, -1}, 0.5f).y, 0.0f, 1e-5f);
}

TEST(SlerpQuat, ClampedShortestPath) {
  Quat a = EulerToQuat({0, 0, 0});
  Quat b = EulerToQuat({0, 90, 0});
  EXPECT_TRUE(SameRotation(SlerpQuat(a, b, 0.5f), EulerToQuat({0, 45, 0})));
  // -b is the same rotation as b but lies on the far side of the quaternion sphere. Without a sign
  // flip the blend would take the 270 degree way and be at -135 at halfway.
  EXPECT_TRUE(SameRotation(SlerpQuat(a, -b, 0.5f), EulerToQuat({0, 45, 0})));
  EXPECT_TRUE(SameRotation(SlerpQuat(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(SlerpQuat(a, b, -1.0f), a));
}

TEST(ScalarHelpers, Table) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(Lerp(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(InverseLerp(0, 10, 2.5f), 0.25f);
  EXPECT_FLOAT_EQ(InverseLerp(0, 10, 20), 1);
  // Equal ends would divide by zero; the answer is 0.
  EXPECT_FLOAT_EQ(InverseLerp(3, 3, 5), 0);
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3);
  EXPECT_FLOAT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10);
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3);
  ExpectNear(MoveTowards(Vec3(0), Vec3(0, 0, 10), 4.0f), {0, 0, 4});
  ExpectNear(MoveTowards(Vec3(0), Vec3(0, 0, 1), 4.0f), {0, 0, 1});
  EXPECT_FLOAT_EQ(Repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(Repeat(720, 360), 0);
  EXPECT_FLOAT_EQ(Repeat(5, 0), 0);
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  // A half turn has two equal answers. The positive one is expected, also for 540, which wraps to
  // 180.
  EXPECT_FLOAT_EQ(DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 540), 180);
}

}  // namespace
}  // namespace pl
