#include "garage/GarageController.h"

#include <chrono>

#include "ads/AdsManager.h"
#include "garage/CarPriceAndStats.h"
#include "car/TuningStages.h"
#include "garage/UIController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"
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
  r.Bind("load_scene", &GarageController::LoadScene);
  r.Bind("TryBuyWheels", &GarageController::TryBuyWheels);
  r.Bind("IsDesertLocked", &GarageController::IsDesertLocked);
  r.Bind("SetStagesInfo", &GarageController::SetStagesInfo);
  r.Bind("UpgradeStages", &GarageController::UpgradeStages);
  r.Bind("CheckIfVideoAvaibleToShowMap", &GarageController::CheckIfVideoAvailableToShowMap);
  r.Bind("LoadVideoForMap", &GarageController::LoadVideoForMap);
}

void GarageController::Start() {
  if (Prefs().GetInt(keys::kFirstTimeInit) != 0) {
    CheckDaily();
  } else {
    FirstTimeInit();
  }
  SignInToGameServices();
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

void GarageController::SignInToGameServices() {
  if (signedInToGameServices_) return;
  auto* services = engine().Service<services::GameServices>();
  if (!services) {
    Log::Warning("No game services: the garage stays signed out");
    return;
  }
  Ref<GarageController> self(this);
  services->Authenticate([self](bool success) {
    if (GarageController* garage = self.get()) garage->signedInToGameServices_ = success;
  });
}

void GarageController::LoadWheels() { wheels = engine().resources().LoadAll<Prefab>("wheels"); }

void GarageController::CarInit() {
  currentCarId = Prefs().GetInt(keys::kSelectedCarId);
  cars_ = engine().resources().LoadAll<Prefab>("cars");
  if (cars_.empty()) {
    Log::Error("The \"cars\" collection is empty: load the car catalogue before the garage starts");
    SetShown(buyPanel, false);
    return;
  }
  if (currentCarId < 0 || currentCarId >= carCount()) {
    Log::Warning("Stored selected_car_id " + std::to_string(currentCarId) + " is not in the catalogue of " +
                 std::to_string(carCount()) + " cars; showing car 0");
    currentCarId = 0;
  }
  SetCar(currentCarId);
}

void GarageController::SetCar(int carId) {
  if (carId < 0 || carId >= carCount()) {
    Log::Warning("SetCar(" + std::to_string(carId) + ") is outside the catalogue of " + std::to_string(carCount()) +
                 " cars; the shown car stays");
    return;
  }
  bool forSale = SavedProgress(Prefs()).IsCarForSale(carId);
  Engine& e = engine();
  if (GameObject* old = shownCar_.get()) e.Destroy(old);
  GameObject* holder = turntable.get();
  shownCar_ = e.Instantiate(cars_[carId]->name, holder ? holder->transform() : nullptr);
  currentCarId = carId;
  SetCurrentCarId(carId);
  if (forSale) {
    SetShown(buyPanel, true);
    SetStatsAndPrice();
  } else {
    SetShown(buyPanel, false);
  }
  SetShown(mapsPanel, !forSale);
  CarPriceAndStats* stats = shownCar_ ? shownCar_->GetComponent<CarPriceAndStats>() : nullptr;
  if (Text* label = carName.get()) label->text = stats ? stats->displayName : "";
  if (Text* label = carFamily.get()) label->text = stats ? stats->bodyFamily : "";
}

void GarageController::SetCurrentCarId(int carId) { Prefs().SetInt(keys::kSelectedCarId, carId); }

void GarageController::NextCar() {
  currentCarId = currentCarId + 1 < carCount() ? currentCarId + 1 : 0;
  SetCar(currentCarId);
}

void GarageController::PreviousCar() {
  currentCarId = currentCarId - 1 >= 0 ? currentCarId - 1 : carCount() - 1;
  SetCar(currentCarId);
}

void GarageController::SetStatsAndPrice() {
  GameObject* car = shownCar_.get();
  CarPriceAndStats* stats = car ? car->GetComponent<CarPriceAndStats>() : nullptr;
  if (!stats) return;
  if (Text* label = carPrice.get()) label->text = std::to_string(stats->GetPrice());
  if (Text* label = carMaxSpeed.get()) label->text = std::to_string(stats->GetSpeed()) + " km/h";
  if (Text* label = carPower.get()) label->text = std::to_string(stats->GetWhp()) + " HP";
}

void GarageController::BuyCar() {
  GameObject* car = shownCar_.get();
  CarPriceAndStats* stats = car ? car->GetComponent<CarPriceAndStats>() : nullptr;
  // The buy button sits on the panel that only a car for sale shows; a call for an owned car
  // would take the price for nothing.
  if (!stats || !SavedProgress(Prefs()).IsCarForSale(currentCarId)) return;
  MoneySystemGarage* wallet = garageWallet.get();
  if (!wallet) {
    Log::Error("The garage has no wallet: the car cannot be bought");
    return;
  }
  if (wallet->RemoveMoney(stats->GetPrice())) {
    AudioSystem::PlayInterface("buy");
    Prefs().SetInt(keys::BoughtCar(currentCarId), 0);
    SetShown(buyPanel, false);
    SetShown(mapsPanel, true);
  }
}

void GarageController::LoadScene(std::string sceneName) {
  sceneName_ = sceneName;
  TransitionLoader::Instance()->LoadLevel(sceneName, false, TransitionLoader::kLoadScreen);
}

bool GarageController::TryBuyWheels(int sum) {
  MoneySystemGarage* wallet = garageWallet.get();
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
    stages[k] = TuningStages::StageOf(store, static_cast<TuningStages::Kind>(k), currentCarId);
  for (int k = 0; k < TuningStages::kKindCount; ++k) {
    const Row& row = rows[k];
    bool max = stages[k] == TuningStages::kMaxStage;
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
  if (kind == TuningStages::kKindCount) {
    SetStagesInfo();
    return;
  }
  SettingsStore& store = Prefs();
  int stage = TuningStages::StageOf(store, kind, currentCarId);
  if (stage == TuningStages::kMaxStage) return;
  MoneySystemGarage* wallet = garageWallet.get();
  if (!wallet) {
    Log::Error("The garage has no wallet: the tuning stage cannot be bought");
    return;
  }
  if (wallet->RemoveMoney(TuningStages::PriceOfNextStage(stage))) {
    store.SetInt(keys::WithId(TuningStages::Kinds()[kind].keyPrefix, currentCarId), stage + 1);
    AudioSystem::PlayInterface("upgrade");
  }
  SetStagesInfo();
}

void GarageController::Update() {
  GameObject* button = desertMap.get();
  if (button && !button->activeSelf()) CheckIfVideoAvailableToShowMap();
}

void GarageController::CheckIfVideoAvailableToShowMap() {
  // Only a manager that already runs: asking for one here would start the ads on the way.
  if (!adsManager_) adsManager_ = engine().FindObjectOfType<AdsManager>();
  AdsManager* ads = adsManager_.get();
  if (ads && ads->CanShowRewardAd()) SetShown(desertMap, true);
}

void GarageController::LoadVideoForMap(std::string name) {
  if (!IsDesertLocked()) {
    LoadScene(name);
    return;
  }
  AdsManager* ads = AdsManager::Instance();
  if (!ads->CanShowRewardAd()) return;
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
