#pragma once

#include <string>

#include "platform/ads_sdk/AdError.h"
#include "platform/ads_sdk/AdEvent.h"

namespace pl::ads {

// What interstitial, rewarded and app-open ads share. An ad shows at most once.
// Events come on the SDK's thread.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;

  AdEvent<> Opened;
  AdEvent<> Impression;
  AdEvent<> Closed;
  AdEvent<AdError> FailedToShow;

  // True while the ad is loaded, not yet shown and not destroyed.
  virtual bool CanShowAd() const = 0;
  // Releases the ad: no further events, CanShowAd() false.
  virtual void Destroy() = 0;
  virtual std::string AdUnitId() const = 0;
};

}  // namespace pl::ads
