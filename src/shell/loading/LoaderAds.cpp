/*
 * Forwards each call to the shared ads manager, fetched anew every time, so no pointer is kept
 * here.
 */
#include "shell/loading/LoaderAds.h"

#include "ads/AdsManager.h"

namespace pl {

bool LoaderAds::IsInterstitialLoaded() { return AdsManager::Instance()->IsInterstitialLoaded(); }

Coroutine LoaderAds::ShowInterstitialRoutine() { return AdsManager::Instance()->ShowInterstitialRoutine(); }

void LoaderAds::DestroyBannerTop() { AdsManager::Instance()->DestroyBannerTop(); }

}  // namespace pl
