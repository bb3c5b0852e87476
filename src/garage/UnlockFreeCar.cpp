#include "garage/UnlockFreeCar.h"

#include "ads/AdsManager.h"
#include "garage/GarageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {
void UnlockFreeCar::Bind(Registry& r) {
  r.Bind("WatchRewardAd", &UnlockFreeCar::WatchRewardAd);
  r.Bind("ClosePopup", &UnlockFreeCar::ClosePopup);
  r.Bind("CloseMessages", &UnlockFreeCar::CloseMessages);
}

void UnlockFreeCar::Start() {
  Button* button = watchAdButton.get();
  // A nonzero listener_ means the button is already wired; a second listener would start the video
  // twice per click.
  if (!button || listener_ != 0) return;
  Ref<UnlockFreeCar> self(this);
  listener_ = button->onClick.AddListener([self] {
    if (UnlockFreeCar* popup = self.get()) popup->WatchRewardAd();
  });
}

void UnlockFreeCar::ShowPopup(std::shared_ptr<Sprite> carIcon, int id) {
  if (!carIcon) return;
  if (Image* image = carImage.get()) image->sprite = carIcon;
  if (Image* image = carImageShadow.get()) image->sprite = carIcon;
  carId = id;
  gameObject()->SetActive(true);
}

void UnlockFreeCar::ClosePopup() { gameObject()->SetActive(false); }

void UnlockFreeCar::CloseMessages() {
  SetShown(adNotAvailablePopup, false);
  SetShown(adSuccessPopup, false);
}

void UnlockFreeCar::WatchRewardAd() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads->CanShowRewardAd()) {
    Fail();
    return;
  }
  Ref<UnlockFreeCar> self(this);
  int offered = carId;
  ads->ShowRewarded([self, offered](bool rewarded) {
    if (UnlockFreeCar* popup = self.get()) {
      if (rewarded) {
        popup->Success();
      } else {
        popup->Fail();
      }
    } else if (rewarded && offered != -1) {
      // The garage closed before the reward came: the car is still the player's.
      Prefs().SetInt(keys::BoughtCar(offered), 0);
    }
  });
}

void UnlockFreeCar::Success() {
  if (carId == -1) return;
  // 0 marks the car as owned, and it is stored before the garage is asked to show the car.
  Prefs().SetInt(keys::BoughtCar(carId), 0);
  if (GarageController* garage = garageController.get()) garage->SetCar(carId);
  gameObject()->SetActive(false);
  SetShown(adSuccessPopup, true);
}

void UnlockFreeCar::Fail() {
  // The offer stays open under the message, for another try.
  SetShown(adNotAvailablePopup, true);
}

}  // namespace pl
