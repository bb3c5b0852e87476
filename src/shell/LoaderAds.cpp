#include "shell/LoaderAds.h"

namespace pl {

// Until the ads manager is part of the build there is never an interstitial and no banner.
bool LoaderAds::IsInterstitialLoaded() { return false; }

Coroutine LoaderAds::ShowInterstitialRoutine() { co_return; }

void LoaderAds::DestroyBannerTop() {}

}  // namespace pl
