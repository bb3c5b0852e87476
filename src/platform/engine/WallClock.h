#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace pl {

// The device's wall clock as the game sees it: the real time plus an offset, or a frozen time
// that only moves when told. Tests and the automation move it; any thread may read it.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  TimePoint Now() const;
  // Moves the clock by delta (negative goes back), frozen or not.
  void Advance(std::chrono::milliseconds delta);
  // Freezes the clock at time.
  void SetFixed(TimePoint time);
  // Back to the real time, with no offset.
  void SetReal();
  bool IsFixed() const;

 private:
  mutable std::mutex mutex_;
  std::optional<TimePoint> fixed_;
  std::chrono::system_clock::duration offset_{};
};

}  // namespace pl
