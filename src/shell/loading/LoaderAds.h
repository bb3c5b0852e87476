#pragma once

#include "platform/engine/Coroutine.h"

namespace pl {

// The shell's only contact with the ads manager: the loader's interstitial and the banner
// that a map button removes.
class LoaderAds {
 public:
  static bool IsInterstitialLoaded();
  // Shows the interstitial and runs while it is on screen.
  static Coroutine ShowInterstitialRoutine();
  static void DestroyBannerTop();
};

}  // namespace pl
