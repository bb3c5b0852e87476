#pragma once

#include <chrono>
#include <optional>

#include "platform/engine/Color.h"
#include "platform/store/SettingsStore.h"

namespace pl {

class Culture;
class Random;

// The game's progress as it lives in the settings store: first launch, migrations, paint and
// the daily reward's date-time text. Reads and writes go straight to the store.
class SavedProgress {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr int kStartMoney = 10000;
  // Stored in the winter records while there is no record yet.
  static constexpr int kNoRecord = 999999999;
  // The first launch writes keys for car ids below this, whatever the catalogue holds.
  static constexpr int kFirstLaunchCars = 50;

  explicit SavedProgress(SettingsStore& store) : store_(store) {}

  // The first-launch values in their fixed order. `now` is the local wall clock; the colours'
  // red, green and blue are drawn in that order from `random`.
  void FirstTimeInit(Random& random, const Culture& culture, TimePoint now);
  // Migration 0: resets the odometer once.
  void SpecialUpdate0();

  bool IsCarForSale(int carId) const;
  // Transparent black when the key is missing or malformed (the malformed value stays stored).
  Color PaintOf(int carId) const;
  void SetPaint(int carId, Color color);

  // "last_rewarded", kept in the culture's stored form ("12/31/2026 3:20:52 PM" in its zone);
  // a save written in the culture's own form reads too. nullopt when missing or unreadable.
  std::optional<TimePoint> LastRewarded(const Culture& culture) const;
  void SetLastRewarded(const Culture& culture, TimePoint when);

 private:
  SettingsStore& store_;
};

}  // namespace pl
