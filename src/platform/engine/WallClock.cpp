/*
 * Reports system time plus an adjustable offset, or a fixed time that moves only when advanced or
 * set again. Each method locks the same mutex around this state.
 */
#include "platform/engine/WallClock.h"

namespace pl {

WallClock::TimePoint WallClock::Now() const {
  std::lock_guard lock(mutex_);
  if (fixed_) return *fixed_;
  return std::chrono::system_clock::now() + offset_;
}

void WallClock::Advance(std::chrono::milliseconds delta) {
  std::lock_guard lock(mutex_);
  if (fixed_) {
    *fixed_ += delta;
  } else {
    offset_ += delta;
  }
}

void WallClock::SetFixed(TimePoint time) {
  std::lock_guard lock(mutex_);
  fixed_ = time;
}

void WallClock::SetReal() {
  std::lock_guard lock(mutex_);
  fixed_.reset();
  // Earlier shifts are dropped too, so Now returns plain system time.
  offset_ = {};
}

bool WallClock::IsFixed() const {
  std::lock_guard lock(mutex_);
  return fixed_.has_value();
}

}  // namespace pl
