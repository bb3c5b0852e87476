#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/engine/Math.h"

namespace pl {

// The received poses of another player's car, drawn a little behind the newest: a state that
// comes late or not at all is bridged by the ones around it instead of showing as a jump.
// When states stop, the newest is carried on along its velocity for a short while, then held.
class PoseBuffer {
 public:
  struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 velocity{0.0f};
  };

  // How far behind this game's clock the car is drawn, seconds.
  static constexpr double kDelay = 0.1;
  // How long past the newest state the car goes on along its velocity, seconds.
  static constexpr double kMaxExtrapolation = 0.25;
  // A state after a longer silence starts the buffer afresh, seconds.
  static constexpr double kRestartGap = 1.0;
  static constexpr size_t kCapacity = 32;

  // `sentTime` is on the owner's clock, `arrival` on this game's. A state older than the
  // newest one held is dropped.
  void Push(double sentTime, double arrival, const Pose& pose);
  // The pose to draw at `now` on this game's clock; nullopt before the first state.
  std::optional<Pose> Sample(double now) const;
  bool empty() const { return entries_.empty(); }
  void Clear();

 private:
  struct Entry {
    double sent;
    Pose pose;
  };
  std::deque<Entry> entries_;
  // This game's clock minus the owner's, as the quickest state so far showed it.
  double offset_ = 0.0;
};

}  // namespace pl
