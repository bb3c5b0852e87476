#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/NativeAdLoading.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "garage/MoneySystemGarage.h"

namespace pl {

class AdsManager;
class UIController;

// The garage: start-up of the saved progress, the shown car on the turntable, stepping through
// the catalogue, buying cars and leaving for a map. Lives on the object named "GarageController".
class GarageController : public Behaviour {
  PL_BEHAVIOUR(GarageController)
 public:
  // The turntable: parent of the shown car.
  Ref<GameObject> turntable;
  // The wheel models of the "wheels" collection; a model's index is its wheel set id.
  std::vector<std::shared_ptr<Prefab>> wheels;
  // Car id of the shown car.
  int currentCarId = 0;
  // Shown while the shown car is for sale.
  Ref<GameObject> buyPanel;
  Ref<Text> carPrice;
  Ref<Text> carMaxSpeed;
  Ref<Text> carPower;
  // The shown car's name and body family, for every car.
  Ref<Text> carName;
  Ref<Text> carFamily;
  // The map buttons; hidden while the buy panel shows, so only an owned car leaves the garage.
  Ref<GameObject> mapsPanel;
  Ref<MoneySystemGarage> garageWallet;
  Ref<UIController> ui;
  // Design-time references the controller's own operations do not use.
  Ref<GameObject> fakeLoadScreen;
  Ref<NativeAdLoading> nativeAd;
  // The engine panel, per tuning kind: the next stage ("STAGE n" or "MAX"), its price, the buy
  // icon (hidden at MAX) and the bar (0, 30, 60, 90).
  Ref<Text> stageSpeed, stageAcc, stageHandling, stageBraking, stageNitro;
  Ref<Slider> maxSpeedFilter, accFilter, handlingFilter, brakingFilter, nitroFilter;
  Ref<Text> priceSpeed, priceAcc, priceHandling, priceBraking, priceNitro;
  Ref<GameObject> speedIcon, accIcon, handlingIcon, brakingIcon, nitroIcon;
  // The video-locked map's button and its lock overlay.
  Ref<GameObject> desertMap;
  Ref<GameObject> desertMapLock;
  Ref<GameObject> dailyBonus;

  static void Bind(Registry& r);

  void Start() override;
  // Shows the locked map's button once a rewarded video is ready.
  void Update() override;

  void NextCar();
  void PreviousCar();
  // Shows the catalogue car `carId` and makes it the selected car, owned or not.
  void SetCar(int carId);
  void BuyCar();
  // Leaves the garage for `sceneName` through the loading scene.
  void LoadScene(std::string sceneName);
  // The wheel shop's way to pay; false (and the no-money panel) when the balance is short.
  bool TryBuyWheels(int sum);
  // True while "desert_map_locked" reads 0.
  bool IsDesertLocked();

  // Refreshes the engine panel for the shown car.
  void SetStagesInfo();
  // Buys the next stage of one kind ("speed", "acc", "handling", "braking", "nitro", exactly)
  // for the shown car; another argument only refreshes the panel.
  void UpgradeStages(std::string type);

  // Shows the locked map's button when the ads manager exists and a rewarded video is ready.
  void CheckIfVideoAvailableToShowMap();
  // The locked map's button: loads `name` once unlocked, otherwise plays a rewarded video
  // whose reward unlocks the map (without loading it).
  void LoadVideoForMap(std::string name);

  int carCount() const { return static_cast<int>(cars_.size()); }
  GameObject* currentCar() const { return shownCar_.get(); }
  bool signedInToGameServices() const { return signedInToGameServices_; }
  const std::string& sceneName() const { return sceneName_; }

 private:
  void FirstTimeInit();
  void SpecialUpdate0();
  void CheckDaily();
  void SignInToGameServices();
  void LoadWheels();
  void CarInit();
  void SetCurrentCarId(int carId);
  void SetStatsAndPrice();
  void ShowMapLocks();
  void CompleteVideo(bool complete);

  std::vector<std::shared_ptr<Prefab>> cars_;
  Ref<GameObject> shownCar_;
  bool signedInToGameServices_ = false;
  std::string sceneName_;
  // The running ads manager, once the locked map's watcher has found it.
  Ref<AdsManager> adsManager_;
};

}  // namespace pl
