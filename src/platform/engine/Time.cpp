/*
 * Takes real time from the unscaled frame clock, or from the steady clock measured against
 * steady_start_.
 */
#include "platform/engine/Time.h"

#include <chrono>

namespace pl {

double Time::realtimeSinceStartup() const {
  if (!useSteadyClock) return unscaled_time_;
  using namespace std::chrono;
  double now = duration<double>(steady_clock::now().time_since_epoch()).count();
  return now - steady_start_;
}

}  // namespace pl
