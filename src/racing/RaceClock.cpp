#include "racing/RaceClock.h"

#include <cmath>
#include <sstream>

#include "platform/engine/Math.h"

namespace pl {

std::string RaceClock::Text(float seconds) {
  float minutes = std::floor(seconds / 60.0f);
  std::string minuteText;
  if (std::abs(minutes) < 1e9f) {
    minuteText = std::to_string(static_cast<long long>(minutes));
  } else {
    std::ostringstream s;
    s << minutes;
    minuteText = s.str();
  }
  int secs = RoundToInt(std::fmod(seconds, 60.0f));
  int millis = RoundToInt(std::fmod(seconds * 1000.0f, 1000.0f));
  return minuteText + ":" + std::to_string(secs) + ":" + std::to_string(millis);
}

}  // namespace pl
