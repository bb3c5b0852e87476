/*
 * Supplies the rounding, angle, rotation and blending helpers behind the engine's axis and Euler
 * conventions. EulerToQuat and QuatToEuler are a pair: the matrix terms read in one depend on the
 * multiplication order in the other. Most blends clamp their fraction through Clamp01, and
 * DeltaAngle builds on Repeat.
 */
#include "platform/engine/Math.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace pl {
namespace {

constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

float WrapDegrees(float degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // A tiny negative angle wraps to 360.0f after rounding; that is 0.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

float Round(float value) {
  float floor = std::floor(value);
  float fraction = value - floor;
  if (fraction < 0.5f) return floor;
  if (fraction > 0.5f) return floor + 1.0f;
  // Exact halves go to the even side for negatives too: -2.5 has floor -3, which is odd, so the
  // result is -2.
  return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
}

int RoundToInt(float value) {
  if (std::isnan(value)) return 0;
  float rounded = Round(value);
  // INT_MAX has no exact float, so the test uses 2^31, the first float above it; -2^31 is exact
  // and may be cast.
  if (rounded >= 2147483648.0f) return INT_MAX;
  if (rounded < -2147483648.0f) return INT_MIN;
  return static_cast<int>(rounded);
}

Quat EulerToQuat(Vec3 degrees) {
  Vec3 r = glm::radians(degrees);
  Quat qx = glm::angleAxis(r.x, kRight);
  Quat qy = glm::angleAxis(r.y, kUp);
  Quat qz = glm::angleAxis(r.z, kForward);
  return qy * qx * qz;
}

Vec3 QuatToEuler(Quat rotation) {
  // R = Ry * Rx * Rz gives R12 = -sin x, (R02, R22) = cos x (sin y, cos y) and
  // (R10, R11) = cos x (sin z, cos z). GLM indexes m[column][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  float r02 = m[2][0], r22 = m[2][2], r12 = m[2][1];
  float r10 = m[0][1], r11 = m[1][1], r00 = m[0][0], r20 = m[0][2];
  // Never negative, so x comes out between -90 and 90 before wrapping. A pitch of 100 reads back
  // as 80 with y and z both at 180.
  float cosX = std::sqrt(r02 * r02 + r22 * r22);
  float x = std::atan2(-r12, cosX);
  float y, z;
  if (cosX > 1e-4f) {
    y = std::atan2(r02, r22);
    z = std::atan2(r10, r11);
  } else {
    // Gimbal lock: only y - z (or y + z) is defined; put it all in y.
    z = 0.0f;
    // For example, (90, 50, 20) reads back as (90, 30, 0), which is the same rotation.
    y = std::atan2(-r20, r00);
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

Vec3 SlerpVec(Vec3 a, Vec3 b, float t) {
  t = Clamp01(t);
  float lengthA = glm::length(a);
  float lengthB = glm::length(b);
  // A near-zero vector has no usable direction, so this blends linearly instead of dividing by its
  // length.
  if (lengthA < 1e-6f || lengthB < 1e-6f) return a + (b - a) * t;
  Vec3 dirA = a / lengthA;
  Vec3 dirB = b / lengthB;
  float length = lengthA + (lengthB - lengthA) * t;
  float cosAngle = glm::dot(dirA, dirB);
  // The part of b across a gives the plane of the turn; atan2 stays exact near 0 and 180.
  Vec3 across = dirB - dirA * cosAngle;
  float sinAngle = glm::length(across);
  float angle = std::atan2(sinAngle, cosAngle);
  if (sinAngle < 1e-4f) {
    // Nearly parallel: across is too short to normalise reliably, so the directions are blended
    // linearly.
    if (cosAngle > 0.0f) return glm::normalize(dirA + (dirB - dirA) * t) * length;
    // Nearly opposite: any perpendicular would do, so one is picked. Forward to backward passes
    // through right at t = 0.5.
    across = glm::cross(kUp, dirA);
    if (glm::length(across) < 1e-3f) across = glm::cross(kRight, dirA);
    angle = glm::pi<float>();
  }
  Vec3 side = glm::normalize(across);
  return (dirA * std::cos(angle * t) + side * std::sin(angle * t)) * length;
}

Quat SlerpQuat(Quat a, Quat b, float t) {
  return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  float delta = target - current;
  if (std::abs(delta) <= maxDelta) return target;
  return current + std::copysign(maxDelta, delta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 delta = target - current;
  float distance = glm::length(delta);
  // The zero-distance test also protects the division below.
  if (distance == 0.0f || (maxDelta >= 0.0f && distance <= maxDelta)) return target;
  return current + delta / distance * maxDelta;
}

float Repeat(float value, float length) {
  // Written as a negation so that a NaN length also returns 0.
  if (!(length > 0.0f)) return 0.0f;
  // With length 360, -30 gives 330. The clamp and the next line catch rounding that lands outside
  // the range or exactly on length.
  float wrapped = std::clamp(value - std::floor(value / length) * length, 0.0f, length);
  return wrapped >= length ? 0.0f : wrapped;
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 350 to 10 gives 20; from 10 to 350 wraps to 340 and becomes -20.
  return delta > 180.0f ? delta - 360.0f : delta;
}

Vec3 Forward(Quat rotation) { return rotation * kForward; }
Vec3 Up(Quat rotation) { return rotation * kUp; }
Vec3 Right(Quat rotation) { return rotation * kRight; }

}  // namespace pl
