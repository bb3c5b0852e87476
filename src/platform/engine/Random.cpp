#include "platform/engine/Random.h"

#include <algorithm>

namespace pl {

Random::Random(uint32_t seed) : engine_(seed) {}

void Random::Seed(uint32_t seed) { engine_.seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Reject the top partial bucket so every value is equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(draw % span));
}

float Random::Range(float min, float max) {
  double unit = UnitFromBits(static_cast<uint32_t>(engine_()));
  double value = min + (static_cast<double>(max) - min) * unit;
  return std::clamp(static_cast<float>(value), std::min(min, max), std::max(min, max));
}

float Random::Value() { return UnitFromBits(static_cast<uint32_t>(engine_())); }

float Random::UnitFromBits(uint32_t bits) {
  // 24 bits fill a float mantissa exactly, so the division is exact-rounded everywhere.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

}  // namespace pl
