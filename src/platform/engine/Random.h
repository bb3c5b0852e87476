#pragma once

#include <cstdint>
#include <random>

namespace pl {

// A seedable random source whose draws are the same on every platform and standard library:
// everything is derived from the raw 32-bit Mersenne Twister output.
class Random {
 public:
  explicit Random(uint32_t seed = 5489u);

  void Seed(uint32_t seed);

  // In [minInclusive, maxExclusive), without modulo bias; minInclusive when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // In [min, max], both ends included.
  float Range(float min, float max);
  // In [0, 1], both ends included.
  float Value();

  // The map of one raw draw onto [0, 1]: 0 gives 0, 0xFFFFFFFF gives 1.
  static float UnitFromBits(uint32_t bits);

 private:
  std::mt19937 engine_;
};

}  // namespace pl
