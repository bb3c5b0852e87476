/*
 * Runs the garage: shows one catalogue car at a time, sells cars, wheels and tuning stages, and
 * unlocks the desert map. Car changes go through SetCar, which replaces the car object, stores the
 * selection and chooses between the buy panel and the maps panel. Purchases first ask the wallet
 * to remove the money and go on only if it agrees. Progress lives in Prefs, and labels, bars and
 * locks are set from it. Start prepares the stored values before CarInit reads them.
 */
#include "garage/GarageController.h"

#include <chrono>

#include "ads/AdsManager.h"
#include "garage/CarPriceAndStats.h"
#include "car/TuningStages.h"
#include "garage/UIController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/GameServices.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {
void GarageController::Bind(Registry& r) {
  r.Bind("NextCar", &GarageController::NextCar);
  r.Bind("PreviousCar", &GarageController::PreviousCar);
  r.Bind("SetCar", &GarageController::SetCar);
  r.Bind("BuyCar", &GarageController::BuyCar);
  r.Bind("load_scene", &GarageController::load_scene);
  r.Bind("TryBuyWheels", &GarageController::TryBuyWheels);
  r.Bind("IsDesertLocked", &GarageController::IsDesertLocked);
  r.Bind("SetStagesInfo", &GarageController::SetStagesInfo);
  r.Bind("UpgradeStages", &GarageController::UpgradeStages);
  r.Bind("CheckIfVideoAvaibleToShowMap", &GarageController::CheckIfVideoAvaibleToShowMap);
  r.Bind("LoadVideoForMap", &GarageController::LoadVideoForMap);
}

// The first-time set-up must come before CarInit, which reads the stored car id and whether that
// car is for sale. The daily reward is checked only on later starts.
void GarageController::Start() {
  if (Prefs().GetInt(keys::kFirstTimeInit) != 0) {
    CheckDaily();
  } else {
    FirstTimeInit();
  }
  ConnectToGoogleServices();
  LoadWheels();
  CarInit();
  if (Prefs().GetInt(keys::kSpecialUpdate0) == 0) SpecialUpdate0();
  ShowMapLocks();
}

void GarageController::FirstTimeInit() {
  Engine& e = engine();
  SavedProgress(Prefs()).FirstTimeInit(e.random(), e.culture(), e.clock().Now());
}

void GarageController::SpecialUpdate0() { SavedProgress(Prefs()).SpecialUpdate0(); }

void GarageController::CheckDaily() {
  Engine& e = engine();
  auto last = SavedProgress(Prefs()).LastRewarded(e.culture());
  if (!last) {
    // Unreadable after a change of locale, for example: the reward counts as due, and the
    // stored text stays until the next claim replaces it.
    Log::Warning("Daily reward: the stored last claim \"" + Prefs().GetString(keys::kLastRewarded) +
                 "\" cannot be read in this culture; the reward counts as due");
    SetShown(dailyBonus, true);
    return;
  }
  // Time left of the 24 hours since the last claim. Claimed at 10:00, the reward has one hour left
  // at 09:00 the next day and is due from 10:00, when the difference reaches zero.
  std::chrono::duration<double> left = *last + std::chrono::hours(24) - e.clock().Now();
  if (left.count() <= 0.0) SetShown(dailyBonus, true);
}

void GarageController::ConnectToGoogleServices() {
  if (_isConnectedToGoogleServices) return;
  auto* services = engine().Service<services::GameServices>();
  if (!services) {
    Log::Warning("No game services: the garage stays signed out");
    return;
  }
  // The answer may arrive after the garage is gone, so the callback holds a Ref and checks it
  // instead of capturing `this`.
  Ref<GarageController> self(this);
  services->Authenticate([self](bool success) {
    if (GarageController* garage = self.get()) garage->_isConnectedToGoogleServices = success;
  });
}

void GarageController::LoadWheels() { wheels = engine().resources().LoadAll<Prefab>("wheels"); }

void GarageController::CarInit() {
  // The stored id is an index into the "cars" collection, so the order of that collection decides
  // which car an id means.
  current_car_id = Prefs().GetInt(keys::kSelectedCarId);
  cars = engine().resources().LoadAll<Prefab>("cars");
  if (cars.empty()) {
    Log::Error("The \"cars\" collection is empty: load the car catalogue before the garage starts");
    SetShown(buy_panel, false);
    return;
  }
  // An id outside the collection falls back to car 0, and SetCar then stores 0 in its place.
  if (current_car_id < 0 || current_car_id >= carCount()) {
    Log::Warning("Stored selected_car_id " + std::to_string(current_car_id) + " is not in the catalogue of " +
                 std::to_string(carCount()) + " cars; showing car 0");
    current_car_id = 0;
  }
  SetCar(current_car_id);
}

// Rejects a bad id before touching anything. Otherwise the old car is destroyed, the new one is
// created under the holder, and only then are the labels filled, because they read the stats from
// the new object.
void GarageController::SetCar(int car_id) {
  if (car_id < 0 || car_id >= carCount()) {
    Log::Warning("SetCar(" + std::to_string(car_id) + ") is outside the catalogue of " + std::to_string(carCount()) +
                 " cars; the shown car stays");
    return;
  }
  bool forSale = SavedProgress(Prefs()).IsCarForSale(car_id);
  Engine& e = engine();
  if (GameObject* old = current_car.get()) e.Destroy(old);
  GameObject* holder = m_CarsCollectionHolder.get();
  current_car = e.Instantiate(cars[car_id]->name, holder ? holder->transform() : nullptr);
  current_car_id = car_id;
  // A car that is still for sale is stored as the selection too, so a selected car is not
  // necessarily an owned one; the maps panel stays hidden for it.
  SetCurrentCarId(car_id);
  if (forSale) {
    SetShown(buy_panel, true);
    SetStatsAndPrice();
  } else {
    SetShown(buy_panel, false);
  }
  SetShown(maps_panel, !forSale);
  CarPriceAndStats* stats = current_car ? current_car->GetComponent<CarPriceAndStats>() : nullptr;
  // A car without stats clears both labels, so the previous car's name does not stay on screen.
  if (Text* label = car_name.get()) label->text = stats ? stats->displayName : "";
  if (Text* label = car_family.get()) label->text = stats ? stats->bodyFamily : "";
}

void GarageController::SetCurrentCarId(int car_id) { Prefs().SetInt(keys::kSelectedCarId, car_id); }

void GarageController::NextCar() {
  // Wraps at the end: with five cars, 4 is followed by 0. PreviousCar mirrors this and goes from 0
  // to 4.
  current_car_id = current_car_id + 1 < carCount() ? current_car_id + 1 : 0;
  SetCar(current_car_id);
}

void GarageController::PreviousCar() {
  current_car_id = current_car_id - 1 >= 0 ? current_car_id - 1 : carCount() - 1;
  SetCar(current_car_id);
}

void GarageController::SetStatsAndPrice() {
  GameObject* car = current_car.get();
  CarPriceAndStats* stats = car ? car->GetComponent<CarPriceAndStats>() : nullptr;
  // Without stats the price and performance labels keep their earlier text.
  if (!stats) return;
  if (Text* label = car_price.get()) label->text = std::to_string(stats->GetPrice());
  if (Text* label = car_max_speed.get()) label->text = std::to_string(stats->GetSpeed()) + " km/h";
  if (Text* label = car_whp.get()) label->text = std::to_string(stats->GetWhp()) + " HP";
}

void GarageController::BuyCar() {
  GameObject* car = current_car.get();
  CarPriceAndStats* stats = car ? car->GetComponent<CarPriceAndStats>() : nullptr;
  // The buy button sits on the panel that only a car for sale shows; a call for an owned car
  // would take the price for nothing.
  if (!stats || !SavedProgress(Prefs()).IsCarForSale(current_car_id)) return;
  MoneySystemGarage* wallet = moneySystem.get();
  if (!wallet) {
    Log::Error("The garage has no wallet: the car cannot be bought");
    return;
  }
  // A refused payment leaves the car, the stored state and the panels as they were.
  if (wallet->RemoveMoney(stats->GetPrice())) {
    AudioSystem::PlayInterface("buy");
    // Zero is the value that records the purchase. The panels then switch just as SetCar sets them
    // for an owned car.
    Prefs().SetInt(keys::BoughtCar(current_car_id), 0);
    SetShown(buy_panel, false);
    SetShown(maps_panel, true);
  }
}

void GarageController::load_scene(std::string sceneName) {
  scene_name = sceneName;
  TransitionLoader::Instance()->LoadLevel(sceneName, false, TransitionLoader::kLoadScreen);
}

// Takes the money and reports whether it was taken; it records no ownership, so the caller has to
// act on the result.
bool GarageController::TryBuyWheels(int sum) {
  MoneySystemGarage* wallet = moneySystem.get();
  if (!wallet) {
    Log::Error("The garage has no wallet: the wheels cannot be bought");
    return false;
  }
  if (!wallet->RemoveMoney(sum)) return false;
  AudioSystem::PlayInterface("buy");
  return true;
}

// Zero means locked, whatever the key's name suggests; the rewarded video writes 1.
bool GarageController::IsDesertLocked() { return Prefs().GetInt(keys::kDesertMapLocked) == 0; }

void GarageController::ShowMapLocks() {
  // While locked, the map button starts hidden and Update shows it once a reward ad is ready. When
  // unlocked, only the lock has to go.
  if (IsDesertLocked()) {
    SetShown(desertMap, false);
  } else {
    SetShown(desertMapLock, false);
  }
}

}  // namespace pl

namespace pl {

void GarageController::SetStagesInfo() {
  struct Row {
    const Ref<Text>& stage;
    const Ref<Text>& price;
    const Ref<GameObject>& icon;
    const Ref<Slider>& bar;
  };
  // The rows must stand in the order of TuningStages::Kind, because the same index k picks both
  // the row and the stored stage.
  const Row rows[TuningStages::kKindCount] = {
      {stageSpeed, priceSpeed, speedIcon, maxSpeedFilter},
      {stageAcc, priceAcc, accIcon, accFilter},
      {stageHandling, priceHandling, handlingIcon, handlingFilter},
      {stageBraking, priceBraking, brakingIcon, brakingFilter},
      {stageNitro, priceNitro, nitroIcon, nitroFilter},
  };
  SettingsStore& store = Prefs();
  int stages[TuningStages::kKindCount];
  for (int k = 0; k < TuningStages::kKindCount; ++k)
    stages[k] = TuningStages::StageOf(store, static_cast<TuningStages::Kind>(k), current_car_id);
  for (int k = 0; k < TuningStages::kKindCount; ++k) {
    const Row& row = rows[k];
    bool max = stages[k] == TuningStages::kMaxStage;
    // Stages are stored from 0 and shown from 1: a stored 0 reads "STAGE 1" with its bar at zero.
    // The top stage reads "MAX", without price or icon.
    if (Text* label = row.stage.get()) label->text = max ? "MAX" : "STAGE " + std::to_string(stages[k] + 1);
    if (Text* label = row.price.get())
      label->text = max ? "" : std::to_string(TuningStages::PriceOfNextStage(stages[k]));
    SetShown(row.icon, !max);
  }
  for (int k = 0; k < TuningStages::kKindCount; ++k)
    if (Slider* bar = rows[k].bar.get()) bar->SetValue(static_cast<float>(stages[k]) * TuningStages::kBarPerStage);
}

void GarageController::UpgradeStages(std::string type) {
  TuningStages::Kind kind = TuningStages::KindOf(type.c_str());
  // KindOf's answer for an unknown type is kKindCount, which is not a valid index, so the method
  // only refreshes the display and returns.
  if (kind == TuningStages::kKindCount) {
    SetStagesInfo();
    return;
  }
  SettingsStore& store = Prefs();
  int stage = TuningStages::StageOf(store, kind, current_car_id);
  // Checked before the wallet is asked, so a fully tuned part costs nothing.
  if (stage == TuningStages::kMaxStage) return;
  MoneySystemGarage* wallet = moneySystem.get();
  if (!wallet) {
    Log::Error("The garage has no wallet: the tuning stage cannot be bought");
    return;
  }
  if (wallet->RemoveMoney(TuningStages::PriceOfNextStage(stage))) {
    // The price belongs to the step from the current stage: from stored stage 1 the player pays
    // PriceOfNextStage(1) and 2 is stored for this car.
    store.SetInt(keys::WithId(TuningStages::Kinds()[kind].keyPrefix, current_car_id), stage + 1);
    AudioSystem::PlayInterface("upgrade");
  }
  SetStagesInfo();
}

void GarageController::Update() {
  GameObject* button = desertMap.get();
  // Polls only while the button is hidden; once it is shown, the search for the ads manager stops.
  if (button && !button->activeSelf()) CheckIfVideoAvaibleToShowMap();
}

void GarageController::CheckIfVideoAvaibleToShowMap() {
  // Only a manager that already runs: asking for one here would start the ads on the way.
  if (!ads_) ads_ = engine().FindObjectOfType<AdsManager>();
  AdsManager* ads = ads_.get();
  if (ads && ads->CanShowRewardAd()) SetShown(desertMap, true);
}

// An unlocked map loads at once. A locked one offers the video, and completing it only unlocks the
// map, so the player has to choose the map again to load it.
void GarageController::LoadVideoForMap(std::string name) {
  if (!IsDesertLocked()) {
    load_scene(name);
    return;
  }
  AdsManager* ads = AdsManager::Instance();
  if (!ads->CanShowRewardAd()) return;
  // The garage may be destroyed while the ad runs; the Ref lets the callback notice that and take
  // the branch that needs no garage.
  Ref<GarageController> self(this);
  ads->ShowRewarded([self](bool complete) {
    if (GarageController* garage = self.get()) {
      garage->CompleteVideo(complete);
    } else if (complete) {
      // The player left the garage before the reward came: it still unlocks the map.
      Prefs().SetInt(keys::kDesertMapLocked, 1);
    }
  });
}

void GarageController::CompleteVideo(bool complete) {
  // An unfinished video changes nothing, and the map stays locked.
  if (!complete) return;
  Prefs().SetInt(keys::kDesertMapLocked, 1);
  SetShown(desertMapLock, false);
}

}  // namespace pl
