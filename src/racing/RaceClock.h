#pragma once

#include <string>

namespace pl {

// The race clock text of every race label: minutes, seconds and milliseconds joined by ":",
// without zero-filling ("0:5:40" for 5.04 s, "1:16:500" for 75.5 s).
class RaceClock {
 public:
  // Seconds and milliseconds are the single-precision remainders rounded to the nearest
  // integer, halves to even, so a remainder of 59.6 s reads 60.
  static std::string Text(float seconds);
};

}  // namespace pl
