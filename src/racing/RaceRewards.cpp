/*
 * Picks each payout with one inclusive comparison, so a lap of exactly 30 s still earns 500, and
 * adds coins to the saved balance.
 */
#include "racing/RaceRewards.h"

#include <cstdint>
#include <limits>

#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

int RaceRewards::BestLap(float t) { return t <= kBestLapLimit ? 500 : 250; }

int RaceRewards::RaceTime(float t) { return t <= kRaceTimeLimit ? 500 : 250; }

int RaceRewards::Position(int position) { return position == 1 ? 1000 : 500; }

int RaceRewards::TimeAttack(float t) { return t <= kTimeAttackLimit ? 2000 : 1500; }

void RaceRewards::AddToStoredMoney(int amount) {
  SettingsStore& store = Prefs();
  // Widened before adding: 2147483647 plus 500 would overflow an int, which is undefined
  // behaviour.
  std::int64_t sum = static_cast<std::int64_t>(store.GetInt(keys::kMoney)) + amount;
  constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  store.SetInt(keys::kMoney, static_cast<int>(sum < lo ? lo : sum > hi ? hi : sum));
}

}  // namespace pl
