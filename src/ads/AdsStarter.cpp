/*
 * Calls InitAdsSdk on the ads manager when the behaviour starts.
 */
#include "ads/AdsStarter.h"

#include "ads/AdsManager.h"

namespace pl {

void AdsStarter::Start() { AdsManager::Instance()->InitAdsSdk(); }

}  // namespace pl
