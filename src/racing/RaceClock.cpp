#include "racing/RaceClock.h"

#include <cmath>
#include <cstdio>

namespace pl {

std::string RaceClock::Text(float seconds) {
  // About three million years: far past any race, and the milliseconds still fit 64 bits.
  constexpr double kLongest = 1e14;
  double clamped = std::isnan(seconds) ? 0.0 : std::fmin(std::fmax(static_cast<double>(seconds), 0.0), kLongest);
  long long millis = std::llround(clamped * 1000.0);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%03lld", millis / 60000, millis / 1000 % 60, millis % 1000);
  return text;
}

}  // namespace pl
