#include "car/TuningStages.h"

#include <algorithm>
#include <cstring>

#include "platform/store/SettingsStore.h"
#include "platform/vehicle/CarController.h"
#include "progress/Keys.h"

namespace pl {
namespace {

constexpr float kSpeedPerStage = 8.0f;          // km/h
constexpr float kTorquePerStage = 50.0f;        // engine torque
constexpr float kBrakePerStage = 50.0f;         // brake torque
constexpr float kSteerHelpPerStage = 0.2f;      // steering help against the linear velocity
constexpr float kNitroAmountPerStage = 50.0f;

}  // namespace

const std::array<TuningStages::KindInfo, TuningStages::kKindCount>& TuningStages::Kinds() {
  static const std::array<KindInfo, kKindCount> kinds = {{
      {"speed", keys::kSpeedStagePrefix},
      {"acc", keys::kAccelerationStagePrefix},
      {"handling", keys::kHandlingStagePrefix},
      {"braking", keys::kBrakingStagePrefix},
      {"nitro", keys::kNitroStagePrefix},
  }};
  return kinds;
}

TuningStages::Kind TuningStages::KindOf(const char* argument) {
  for (int k = 0; k < kKindCount; ++k)
    if (std::strcmp(Kinds()[k].argument, argument) == 0) return static_cast<Kind>(k);
  return kKindCount;
}

int TuningStages::StageOf(const SettingsStore& store, Kind kind, int carId) {
  // Stages only ever grow by one from 0 to 3; anything else was not written by the game, and
  // taking it as written would price and apply stages that do not exist.
  return std::clamp(store.GetInt(keys::WithId(Kinds()[kind].keyPrefix, carId)), 0, kMaxStage);
}

void TuningStages::ApplyToMapCar(CarController& car, const SettingsStore& store) {
  int carId = store.GetInt(keys::kSelectedCarId);
  int speed = StageOf(store, kSpeed, carId);
  int acceleration = StageOf(store, kAcceleration, carId);
  int handling = StageOf(store, kHandling, carId);
  int braking = StageOf(store, kBraking, carId);
  int nitro = StageOf(store, kNitro, carId);

  VehicleSetup& setup = car.setup;
  setup.engineTorque += acceleration * kTorquePerStage;
  setup.brakeTorque += braking * kBrakePerStage;
  if (nitro > 0) {
    setup.useNitro = true;
    setup.nitroAmount = nitro * kNitroAmountPerStage;
  }
  setup.steerHelperLinearVelStrength += handling * kSteerHelpPerStage;
  setup.maxSpeed += speed * kSpeedPerStage;
}

}  // namespace pl
