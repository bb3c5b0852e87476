#pragma once

#include <string>

namespace pl {

// The race clock text of every race label: minutes, seconds and milliseconds joined by ":",
// seconds to two digits and milliseconds to three ("0:05:040" for 5.04 s, "1:15:500" for 75.5 s).
class RaceClock {
 public:
  // The time is taken to the nearest millisecond and then split, so the seconds are whole
  // seconds (56.799 s reads "0:56:799", never "0:57:799"). Negative or not-a-number times read
  // as zero.
  static std::string Text(float seconds);
  // `prefix` and then the clock text, written over `out` (whose buffer is reused: labels that
  // show the clock every frame take no new memory for it).
  static void Write(std::string& out, const char* prefix, float seconds);
};

}  // namespace pl
