#include "racing/RaceClock.h"

#include <charconv>
#include <cmath>

namespace pl {

namespace {
// Writes the clock text from `text` on; returns its end.
char* Clock(char* text, float seconds) {
  // About three million years: far past any race, and the milliseconds still fit 64 bits.
  constexpr double kLongest = 1e14;
  double clamped = std::isnan(seconds) ? 0.0 : std::fmin(std::fmax(static_cast<double>(seconds), 0.0), kLongest);
  long long millis = std::llround(clamped * 1000.0);
  // Minutes, two-digit seconds and three-digit milliseconds; shown every frame, so written by hand.
  char* end = std::to_chars(text, text + 32, millis / 60000).ptr;
  const long long second = millis / 1000 % 60, milli = millis % 1000;
  *end++ = ':';
  *end++ = static_cast<char>('0' + second / 10);
  *end++ = static_cast<char>('0' + second % 10);
  *end++ = ':';
  *end++ = static_cast<char>('0' + milli / 100);
  *end++ = static_cast<char>('0' + milli / 10 % 10);
  *end++ = static_cast<char>('0' + milli % 10);
  return end;
}
}  // namespace

std::string RaceClock::Text(float seconds) {
  char text[48];
  return std::string(text, Clock(text, seconds));
}

void RaceClock::Write(std::string& out, const char* prefix, float seconds) {
  char text[48];
  out.assign(prefix);
  out.append(text, Clock(text, seconds));
}

}  // namespace pl
