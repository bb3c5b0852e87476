#pragma once

#include <string>

// Every settings-store key of the game. Per-car and per-wheel-set keys are a prefix followed
// by the id in decimal digits ("bought_car_" + "12").
namespace pl::keys {

inline constexpr const char* kFirstTimeInit = "first_time_init";
inline constexpr const char* kMoney = "money";
inline constexpr const char* kSelectedCarId = "selected_car_id";
inline constexpr const char* kWinterBestTime = "winter_best_time";
inline constexpr const char* kWinterBestLap = "winter_best_lap";
inline constexpr const char* kMountainBestTimeAttack = "mountain_best_time_atak";
inline constexpr const char* kCurrentDayReward = "current_day_reward";
inline constexpr const char* kLastRewarded = "last_rewarded";
inline constexpr const char* kKm = "km";
inline constexpr const char* kSpecialUpdate0 = "special_update_0";
// 1 once the video-locked map is unlocked: inverted against its name.
inline constexpr const char* kDesertMapLocked = "desert_map_locked";
inline constexpr const char* kNoAds = "no_ads";
inline constexpr const char* kCarColor = "car_color";
inline constexpr const char* kUserConsent = "userConsent";
// The Sound setting: 1 when the player turned sound off (missing: on), and its volume 0 to 1
// (missing: 1).
inline constexpr const char* kSoundOff = "sound_off";
inline constexpr const char* kSoundVolume = "sound_volume";
// The tokens of purchases granted and not yet acknowledged to the store, space-separated: a
// purchase the store delivers again after a crash is not granted twice.
inline constexpr const char* kGrantedPurchases = "granted_purchases";

// 1 while the car is for sale; 0 or missing means owned.
inline constexpr const char* kBoughtCarPrefix = "bought_car_";
inline constexpr const char* kPaintCarPrefix = "pait_car_";
inline constexpr const char* kSpeedStagePrefix = "speed_stage_car_";
inline constexpr const char* kAccelerationStagePrefix = "acceleration_stage_car_";
inline constexpr const char* kHandlingStagePrefix = "handling_stage_car_";
inline constexpr const char* kBrakingStagePrefix = "braking_stage_car_";
inline constexpr const char* kNitroStagePrefix = "nitro_stage_car_";
inline constexpr const char* kSelectedWheelsPrefix = "selected_wheels_for_car_";
inline constexpr const char* kWheelSetPrefix = "wheel_set_";

// The five tuning kinds in the order the first launch writes them.
inline constexpr const char* kStagePrefixes[] = {kSpeedStagePrefix, kAccelerationStagePrefix,
                                                 kHandlingStagePrefix, kBrakingStagePrefix,
                                                 kNitroStagePrefix};

inline std::string WithId(const char* prefix, int id) { return prefix + std::to_string(id); }
inline std::string BoughtCar(int carId) { return WithId(kBoughtCarPrefix, carId); }
inline std::string PaintCar(int carId) { return WithId(kPaintCarPrefix, carId); }
inline std::string SelectedWheelsForCar(int carId) { return WithId(kSelectedWheelsPrefix, carId); }
inline std::string WheelSet(int wheelSetId) { return WithId(kWheelSetPrefix, wheelSetId); }

}  // namespace pl::keys
