#pragma once

#include <chrono>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class DailyRewardSlot;

// The daily bonus panel's ten-day cycle. Each claim pays the next slot; the one after can be
// claimed 24 hours after it, and after the tenth the cycle starts again. The slot objects are
// the panel's direct children; the current one counts down and then offers its claim button.
class DailyReward : public Behaviour {
  PL_BEHAVIOUR(DailyReward)
 public:
  using TimeSpan = std::chrono::system_clock::duration;
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr int kCycleLength = 10;
  static constexpr double kRefreshPeriodSeconds = 0.5;

  // The slots in day order; index 0 is day one.
  std::vector<Ref<DailyRewardSlot>> dailyRewardsUI;
  // Time left until the next claim, whole seconds; zero or negative when a claim is due.
  TimeSpan nextRewardTime{0};
  // When the next claim becomes possible: the last claim plus one day.
  TimePoint last{};
  // The slot to be claimed next, 0 to 9.
  int currentDay = 0;
  // Game time of the next countdown refresh.
  double nextUpdate = kRefreshPeriodSeconds;

  static void Bind(Registry& r) { r.Bind("Restart", &DailyReward::Restart); }

  void Start() override;
  void Update() override;

  // Runs the cycle refresh again.
  void Restart();
  // Reads the stored cycle and shows every slot's state and the current slot's countdown.
  void Refresh();

  // `thisTime` without the part below one second (truncated toward zero).
  static TimeSpan StripMilliseconds(TimeSpan thisTime);

 private:
  DailyRewardSlot* Slot(int index) const;
};

}  // namespace pl
