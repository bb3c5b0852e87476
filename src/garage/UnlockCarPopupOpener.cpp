#include "garage/UnlockCarPopupOpener.h"

#include <string>

#include "ads/AdsManager.h"
#include "garage/UnlockFreeCar.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

void UnlockCarPopupOpener::OnEnable() {
  carsIcons = engine().resources().LoadAll<Sprite>("CarsIcons");
  InitVideoCarOffer();
}

void UnlockCarPopupOpener::InitVideoCarOffer() {
  if (!AdsManager::Instance()->CanShowRewardAd()) {
    Log::Info("Init Video Car Offert: Cars not available");
    return;
  }
  carIdForRewarded = GetRandomCarID();
  if (carIdForRewarded == -1) {
    Log::Info("Not available cars to unlock");
    return;
  }
  std::string wanted = std::to_string(carIdForRewarded);
  std::shared_ptr<Sprite> icon;
  for (const auto& sprite : carsIcons)
    if (sprite && sprite->name == wanted) icon = sprite;
  // The icon is still null when no sprite carries the id as its name, and the popup then stays
  // closed.
  if (UnlockFreeCar* popup = unlockFreeCarPopup.get()) popup->ShowPopup(icon, carIdForRewarded);
}

int UnlockCarPopupOpener::GetRandomCarID() {
  // Fewer than two cars leave no id to offer: the last one never is.
  if (totalCarsNumber < 2) return -1;
  SettingsStore& store = Prefs();
  int r = engine().random().Range(0, totalCarsNumber - 1);
  // Here 1 means still for sale. With 5 cars the draw covers 0 to 3; if 2 is drawn but only 1 and
  // 3 are for sale, the loop ends on 3.
  if (store.GetInt(keys::BoughtCar(r)) == 1) return r;
  int found = -1;
  for (int i = 0; i <= totalCarsNumber - 2; ++i)
    if (store.GetInt(keys::BoughtCar(i)) == 1) found = i;
  return found;
}

}  // namespace pl
