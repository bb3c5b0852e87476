#include "progress/SavedProgress.h"

#include <algorithm>

#include "platform/engine/Culture.h"
#include "platform/engine/Random.h"
#include "platform/store/ColorValue.h"
#include "progress/Keys.h"

namespace pl {
namespace {

// Colours cars are really sold in, the common ones several times over: whites, blacks, silvers
// and greys, deep reds and blues, a few greens and earth tones, and a few bold sports colours.
constexpr float kCarPalette[][3] = {
    {0.93f, 0.93f, 0.91f}, {0.9f, 0.9f, 0.88f},   {0.97f, 0.97f, 0.96f}, {0.04f, 0.04f, 0.045f},
    {0.06f, 0.06f, 0.07f}, {0.02f, 0.02f, 0.025f}, {0.62f, 0.64f, 0.66f}, {0.7f, 0.71f, 0.72f},
    {0.5f, 0.52f, 0.55f},  {0.3f, 0.31f, 0.33f},  {0.2f, 0.21f, 0.23f},  {0.62f, 0.05f, 0.06f},
    {0.45f, 0.03f, 0.05f}, {0.32f, 0.03f, 0.07f}, {0.06f, 0.14f, 0.4f},  {0.04f, 0.08f, 0.22f},
    {0.12f, 0.3f, 0.62f},  {0.06f, 0.22f, 0.14f}, {0.18f, 0.26f, 0.2f},  {0.72f, 0.64f, 0.5f},
    {0.38f, 0.27f, 0.18f}, {0.95f, 0.72f, 0.08f}, {0.92f, 0.38f, 0.05f}, {0.8f, 0.1f, 0.08f},
    {0.1f, 0.36f, 0.8f},   {0.3f, 0.6f, 0.2f},
};

// Three draws per car, so each car's paint takes the same share of the random stream as in
// earlier versions: the palette colour, its shade and a slight warm or cool cast.
Color RandomOpaqueColor(Random& random) {
  constexpr int kCount = static_cast<int>(sizeof(kCarPalette) / sizeof(kCarPalette[0]));
  float pick = random.Value();
  float shade = 0.94f + 0.12f * random.Value();
  float cast = (random.Value() - 0.5f) * 0.03f;
  const float* c = kCarPalette[std::clamp(static_cast<int>(pick * kCount), 0, kCount - 1)];
  auto channel = [&](float v, float tint) { return std::clamp(v * shade + tint, 0.0f, 1.0f); };
  return Color(channel(c[0], cast), channel(c[1], 0.0f), channel(c[2], -cast), 1.0f);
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
  return culture.ParseStoredDateTime(store_.GetString(keys::kLastRewarded));
}

void SavedProgress::SetLastRewarded(const Culture& culture, TimePoint when) {
  store_.SetString(keys::kLastRewarded, culture.FormatStoredDateTime(when));
}

}  // namespace pl
