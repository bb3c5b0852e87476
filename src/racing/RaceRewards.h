#pragma once

namespace pl {

// The race reward tables, in coins, and the payment into the stored balance. The time tests
// look at the minutes part and the unrounded seconds remainder separately.
class RaceRewards {
 public:
  // 500 for a best lap of at most 30 s, else 250.
  static int BestLap(float bestLapSeconds);
  // 500 when the minutes part is 0 or 1 and the seconds part at most 20, else 250.
  static int RaceTime(float raceSeconds);
  // 1000 for first place, else 500.
  static int Position(int position);
  // Time attack: 2000 when the minutes part is 0 or 1 and the seconds part at most 35, else 1500.
  static int TimeAttack(float seconds);

  // Adds `amount` to the stored "money" at once, held at the integer range's ends.
  static void AddToStoredMoney(int amount);
};

}  // namespace pl
