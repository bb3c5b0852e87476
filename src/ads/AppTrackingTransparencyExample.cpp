/*
 * Calls InitAdmob on the ads manager when the behaviour starts.
 */
#include "ads/AppTrackingTransparencyExample.h"

#include "ads/AdsManager.h"

namespace pl {

void AppTrackingTransparencyExample::Start() { AdsManager::Instance()->InitAdmob(); }

}  // namespace pl
