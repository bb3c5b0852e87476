#pragma once

namespace pl {

// The race reward tables, in coins, and the payment into the stored balance. Each time rule
// compares the whole time with its limit, so a faster time never pays less.
class RaceRewards {
 public:
  static constexpr float kBestLapLimit = 30.0f, kRaceTimeLimit = 80.0f, kTimeAttackLimit = 95.0f;  // seconds

  // 500 for a best lap of at most 30 s, else 250.
  static int BestLap(float bestLapSeconds);
  // 500 for a race time of at most 80 s (1:20), else 250.
  static int RaceTime(float raceSeconds);
  // 1000 for first place, else 500.
  static int Position(int position);
  // Time attack: 2000 for a time of at most 95 s (1:35), else 1500.
  static int TimeAttack(float seconds);

  // Adds `amount` to the stored "money" at once, held at the integer range's ends.
  static void AddToStoredMoney(int amount);
};

}  // namespace pl
