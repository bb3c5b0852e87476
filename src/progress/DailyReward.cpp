#include "progress/DailyReward.h"

#include "platform/engine/WallClock.h"
#include "platform/engine/Culture.h"
#include "platform/engine/Engine.h"
#include "progress/DailyRewardSlot.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"

namespace pl {

void DailyReward::Start() { Refresh(); }

void DailyReward::Restart() { Refresh(); }

void DailyReward::Refresh() {
  Engine& e = engine();
  SettingsStore& store = Prefs();
  TimePoint now = e.clock().Now();
  auto lastClaim = SavedProgress(store).LastRewarded(e.culture());
  // A claim time this culture cannot read (the locale changed since it was written) counts as
  // due now; it stays stored as it is until the next claim replaces it. The garage's due check
  // at start has logged it.
  last = lastClaim ? *lastClaim + std::chrono::hours(24) : now;

  currentDay = store.GetInt(keys::kCurrentDayReward) + 1;
  // The game only ever stores -1 to 9; anything else starts the cycle again as 10 does.
  if (currentDay >= kCycleLength || currentDay < 0) {
    currentDay = 0;
    store.SetInt(keys::kCurrentDayReward, -1);
  }
  for (int i = 0; i < static_cast<int>(dailyRewardsUI.size()); ++i) {
    if (DailyRewardSlot* slot = Slot(i)) slot->ChangeState(i < currentDay ? 3 : i == currentDay ? 2 : 1);
  }
  nextRewardTime = StripMilliseconds(last - now);
  if (DailyRewardSlot* slot = Slot(currentDay))
    slot->SetTime(Culture::FormatTimeSpan(std::chrono::duration_cast<std::chrono::seconds>(nextRewardTime)));
}

void DailyReward::Update() {
  Engine& e = engine();
  double now = e.time().time();
  if (now < nextUpdate) return;
  nextUpdate = now + kRefreshPeriodSeconds;
  DailyRewardSlot* slot = Slot(currentDay);
  if (nextRewardTime <= TimeSpan::zero()) {
    if (slot) slot->SetGetButton();
    return;
  }
  nextRewardTime = StripMilliseconds(last - e.clock().Now());
  if (slot) slot->SetTime(Culture::FormatTimeSpan(std::chrono::duration_cast<std::chrono::seconds>(nextRewardTime)));
}

DailyReward::TimeSpan DailyReward::StripMilliseconds(TimeSpan thisTime) {
  return std::chrono::duration_cast<std::chrono::seconds>(thisTime);
}

DailyRewardSlot* DailyReward::Slot(int index) const {
  if (index < 0 || index >= static_cast<int>(dailyRewardsUI.size())) return nullptr;
  return dailyRewardsUI[index].get();
}

}  // namespace pl
