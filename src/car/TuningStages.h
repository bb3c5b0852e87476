#pragma once

#include <array>

namespace pl {

class CarController;
class SettingsStore;

// The five tuning kinds of every car (top speed, acceleration, handling, braking, nitro), each
// at a stage 0 to 3 kept per car, and what the stages do to a car driven on a map.
class TuningStages {
 public:
  enum Kind { kSpeed, kAcceleration, kHandling, kBraking, kNitro, kKindCount };

  struct KindInfo {
    const char* argument;   // what the engine panel's buy buttons pass to UpgradeStages
    const char* keyPrefix;  // followed by the car id
  };

  static constexpr int kMaxStage = 3;
  static constexpr int kStagePriceStep = 5000;
  // Bar value per stage: the bars run 0 to 90.
  static constexpr float kBarPerStage = 30.0f;

  // In the fixed processing order: speed, acc, handling, braking, nitro.
  static const std::array<KindInfo, kKindCount>& Kinds();
  // The kind whose argument is exactly `argument` (letter case counts); kKindCount when none.
  static Kind KindOf(const char* argument);

  // The stored stage of a kind for a car; a missing key is 0 and a stored value outside 0..3
  // reads as the nearest of the two.
  static int StageOf(const SettingsStore& store, Kind kind, int carId);
  // Money for the stage after `stage`: 5000, 10000, 15000.
  static int PriceOfNextStage(int stage) { return (stage + 1) * kStagePriceStep; }

  // The map-side effect, once per start of the map car: raises the controller's designed
  // values by the stages of the car stored under "selected_car_id" (top speed +8 km/h, engine
  // torque +50, steering help +0.2, brake torque +50 per stage; nitro on with 50 per stage).
  static void ApplyToMapCar(CarController& car, const SettingsStore& store);
};

}  // namespace pl
