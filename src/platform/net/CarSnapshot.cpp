#include "platform/net/CarSnapshot.h"

#include <algorithm>
#include <cmath>

#include "platform/net/NetStream.h"

namespace pl {
namespace {

// The largest signed 24-bit value, 8388607; in centimetres that is about 83.9 km either way.
constexpr int32_t kPositionLimit = (1 << 23) - 1;
constexpr float kRotationScale = 1023.0f * 1.41421356f;  // the smallest three lie within ±1/√2
constexpr int32_t kSixteenBits = 32767;

bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Rounds to the nearest step, so 1.5 at scale 100 gives 150. The comparison is negated so that
// NaN, which fails it, is refused along with values over the limit before the cast to an integer.
std::optional<int32_t> Fixed(float value, float scale, int32_t limit) {
  float scaled = std::round(value * scale);
  if (!(std::fabs(scaled) <= static_cast<float>(limit))) return std::nullopt;
  return static_cast<int32_t>(scaled);
}

// Maps 0..1 to 0..255, with 0.5 becoming 128 (127.5 rounded up). NaN fails the range test and
// gives nullopt.
std::optional<uint8_t> Unit(float value) {
  if (!Within(value, 0.0f, 1.0f)) return std::nullopt;
  return static_cast<uint8_t>(std::lround(value * 255.0f));
}

// The plain stream's order, which other builds of the game read: `visit` is called with each
// value in turn until it returns false.
template <typename Car, typename Visit>
bool InWireOrder(Car& c, Visit&& visit) {
  return visit(c.gas) && visit(c.brake) && visit(c.steer) && visit(c.handbrake) && visit(c.boost) && visit(c.clutch) &&
         visit(c.idle) && visit(c.gear) && visit(c.direction) && visit(c.changingGear) && visit(c.semiAutomaticGear) &&
         visit(c.fuel) && visit(c.engineRunning) && visit(c.lowBeam) && visit(c.highBeam) && visit(c.indicators) &&
         visit(c.position) && visit(c.rotation) && visit(c.velocity) && visit(c.paint) && visit(c.wheelSet);
}

}  // namespace

std::optional<CarSnapshot> CarSnapshot::FromStream(const std::vector<uint8_t>& stream) {
  NetStream s(stream);
  CarSnapshot c;
  if (!InWireOrder(c, [&](auto& value) { return s.ReceiveNext(value); }) || !s.atEnd()) return std::nullopt;
  return c;
}

std::vector<uint8_t> CarSnapshot::ToStream() const {
  NetStream s;
  InWireOrder(*this, [&](const auto& value) {
    s.SendNext(value);
    return true;
  });
  return s.bytes();
}

std::optional<PackedCar> PackedCar::Pack(const CarSnapshot& c) {
  PackedCar p;
  for (int i = 0; i < 3; ++i) {
    auto pos = Fixed(c.position[i], 100.0f, kPositionLimit);
    auto vel = Fixed(c.velocity[i], 100.0f, kSixteenBits);
    auto paint = Unit(c.paint[i]);
    if (!pos || !vel || !paint) return std::nullopt;
    p.position[i] = *pos;
    p.velocity[i] = *vel;
    p.paint[i] = *paint;
  }

  // glm keeps (x, y, z, w) at indices 0..3.
  float length = glm::length(c.rotation);
  // Catches NaN as well as a near-zero length, which the division below couldn't normalise.
  if (!(length > 1e-3f)) return std::nullopt;
  Quat q = c.rotation / length;
  int largest = 0;
  // Leaving out the largest component bounds the other three by 1/√2, which is what kRotationScale
  // relies on. For the identity (0, 0, 0, 1), largest is 3 and the three stored values are 0.
  for (int i = 1; i < 4; ++i)
    if (std::fabs(q[i]) > std::fabs(q[largest])) largest = i;
  if (q[largest] < 0) q = -q;  // q and -q are the same rotation; the left-out one is then positive
  p.largest = static_cast<uint8_t>(largest);
  // k advances only for stored components, so they keep their x, y, z, w order; Unpack walks them
  // the same way. The clamp absorbs float error at the ends of the range.
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != largest) p.smallest[k++] = static_cast<int32_t>(std::lround(std::clamp(q[i] * kRotationScale, -1023.0f, 1023.0f)));

  const float pedals[7] = {c.gas, c.brake, c.handbrake, c.boost, c.clutch, c.idle, c.fuel};
  for (int i = 0; i < 7; ++i) {
    auto v = Unit(pedals[i]);
    if (!v) return std::nullopt;
    p.pedals[i] = *v;
  }
  if (!Within(c.steer, -1.0f, 1.0f)) return std::nullopt;
  p.steer = static_cast<int32_t>(std::lround(c.steer * kSixteenBits));
  if (c.gear < -16 || c.gear > 15 || c.direction < -1 || c.direction > 1 || c.indicators < 0 || c.indicators > 3 ||
      c.wheelSet < 0 || c.wheelSet > 255)
    return std::nullopt;
  p.gear = c.gear;
  p.direction = c.direction;
  // The bits must match the masks in Unpack: engine running with low beam gives 4 + 8 = 12.
  p.flags = static_cast<uint8_t>(c.changingGear | c.semiAutomaticGear << 1 | c.engineRunning << 2 | c.lowBeam << 3 |
                                 c.highBeam << 4);
  p.indicators = static_cast<uint8_t>(c.indicators);
  p.wheelSet = static_cast<uint8_t>(c.wheelSet);
  return p;
}

// Needs largest in 0..3, as Pack sets it; another value would make the rotation loop read past the
// three stored components.
CarSnapshot PackedCar::Unpack() const {
  CarSnapshot c;
  for (int i = 0; i < 3; ++i) {
    c.position[i] = position[i] / 100.0f;
    c.velocity[i] = velocity[i] / 100.0f;
    c.paint[i] = paint[i] / 255.0f;
  }
  Quat q(1, 0, 0, 0);
  float sum = 0;
  for (int i = 0, k = 0; i < 4; ++i) {
    if (i == largest) continue;
    q[i] = smallest[k++] / kRotationScale;
    sum += q[i] * q[i];
  }
  // Recovers the missing component from unit length, positive because Pack chose that sign.
  // Rounding can push sum slightly over 1, and max keeps the square root from giving NaN. For the
  // identity, sum is 0 and the result is 1.
  q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
  c.rotation = glm::normalize(q);
  float* pedalsOut[7] = {&c.gas, &c.brake, &c.handbrake, &c.boost, &c.clutch, &c.idle, &c.fuel};
  for (int i = 0; i < 7; ++i) *pedalsOut[i] = pedals[i] / 255.0f;
  c.steer = static_cast<float>(steer) / kSixteenBits;
  c.gear = gear;
  c.direction = direction;
  c.changingGear = flags & 1;
  c.semiAutomaticGear = flags & 2;
  c.engineRunning = flags & 4;
  c.lowBeam = flags & 8;
  c.highBeam = flags & 16;
  c.indicators = indicators;
  c.wheelSet = wheelSet;
  return c;
}

}  // namespace pl
