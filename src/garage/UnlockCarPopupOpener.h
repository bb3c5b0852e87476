#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

class UnlockFreeCar;

// Offers a random car still for sale for a rewarded video, each time its object is enabled
// and a video is ready. Car ids 0 to totalCarsNumber - 2 are offered; the icons are the
// "CarsIcons" sprites named by car id.
class UnlockCarPopupOpener : public Behaviour {
  PL_BEHAVIOUR(UnlockCarPopupOpener)
 public:
  int totalCarsNumber = 0;
  Ref<UnlockFreeCar> unlockFreeCarPopup;
  // The current offer; -1 none.
  int carIdForRewarded = -1;
  std::vector<std::shared_ptr<Sprite>> carsIcons;

  static void Bind(Registry& r) { r.Bind("GetRandomCarID", &UnlockCarPopupOpener::GetRandomCarID); }

  void OnEnable() override;

  // A uniform draw of 0 .. totalCarsNumber - 2 when that car is for sale; otherwise the
  // highest id in that range still for sale, or -1 when none is.
  int GetRandomCarID();

 private:
  void InitVideoCarOffer();
};

}  // namespace pl
