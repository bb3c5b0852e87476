#pragma once

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

class Button;
class GarageController;
class Image;

// The free car popup: watching a rewarded video to its reward makes the offered car owned
// and shows it in the garage. No video, a skipped one or one that fails to show tells the
// player so and keeps the offer.
class UnlockFreeCar : public Behaviour {
  PL_BEHAVIOUR(UnlockFreeCar)
 public:
  Ref<GarageController> garageController;
  Ref<Button> watchAdButton;
  // Shown when no reward was earned, and after the car was unlocked.
  Ref<GameObject> adNotAvailablePopup;
  Ref<GameObject> adSuccessPopup;
  Ref<Image> carImage, carImageShadow;
  // The car offered; -1 none.
  int carId = -1;

  static void Bind(Registry& r);

  void Start() override;

  // Opens the popup for car `id` with its icon; without an icon nothing opens.
  void ShowPopup(std::shared_ptr<Sprite> carIcon, int id);
  // The popup's own close buttons: the offer, and either message.
  void ClosePopup();
  void CloseMessages();

 private:
  void WatchRewardAd();
  void Success();
  void Fail();

  int listener_ = 0;
};

}  // namespace pl
