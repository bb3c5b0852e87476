#include "progress/SavedProgress.h"

#include "platform/engine/Culture.h"
#include "platform/engine/Random.h"
#include "platform/store/ColorValue.h"
#include "progress/Keys.h"

namespace pl {
namespace {

// Three draws in the order red, green, blue; the order is part of the saved-progress contract.
Color RandomOpaqueColor(Random& random) {
  float r = random.Value();
  float g = random.Value();
  float b = random.Value();
  return Color(r, g, b, 1.0f);
}

}  // namespace

void SavedProgress::FirstTimeInit(Random& random, const Culture& culture, TimePoint now) {
  store_.SetInt(keys::kMoney, kStartMoney);
  store_.SetInt(keys::kFirstTimeInit, 1);
  store_.SetInt(keys::kSelectedCarId, 0);
  store_.SetInt(keys::kWinterBestTime, kNoRecord);
  store_.SetInt(keys::kWinterBestLap, kNoRecord);
  SetPaint(0, RandomOpaqueColor(random));
  // Car 0 is the free starting car: no ownership and no stage keys.
  for (int carId = 1; carId < kFirstLaunchCars; ++carId) {
    store_.SetInt(keys::BoughtCar(carId), 1);
    SetPaint(carId, RandomOpaqueColor(random));
    for (const char* prefix : keys::kStagePrefixes) store_.SetInt(keys::WithId(prefix, carId), 0);
  }
  store_.SetInt(keys::WheelSet(0), 1);
  store_.SetInt(keys::kCurrentDayReward, -1);
  // A day back, so the first daily reward is due at once.
  SetLastRewarded(culture, now - std::chrono::hours(24));
}

void SavedProgress::SpecialUpdate0() {
  store_.SetFloat(keys::kKm, 0.0f);
  store_.SetInt(keys::kSpecialUpdate0, 1);
}

bool SavedProgress::IsCarForSale(int carId) const { return store_.GetInt(keys::BoughtCar(carId)) != 0; }

Color SavedProgress::PaintOf(int carId) const { return ReadColor(store_, keys::PaintCar(carId)); }

void SavedProgress::SetPaint(int carId, Color color) { WriteColor(store_, keys::PaintCar(carId), color); }

std::optional<SavedProgress::TimePoint> SavedProgress::LastRewarded(const Culture& culture) const {
  return culture.ParseDateTime(store_.GetString(keys::kLastRewarded));
}

void SavedProgress::SetLastRewarded(const Culture& culture, TimePoint when) {
  store_.SetString(keys::kLastRewarded, culture.FormatDateTime(when));
}

}  // namespace pl
