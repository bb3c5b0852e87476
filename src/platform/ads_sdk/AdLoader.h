#pragma once

#include <memory>
#include <string>

#include "platform/ads_sdk/AdError.h"
#include "platform/ads_sdk/AdEvent.h"
#include "platform/ads_sdk/AdRequest.h"
#include "platform/ads_sdk/NativeAd.h"

namespace pl::ads {

// Loads native ads for one ad unit. Events come on the SDK's thread.
class AdLoader {
 public:
  virtual ~AdLoader() = default;

  AdEvent<std::shared_ptr<NativeAd>> NativeAdLoaded;
  AdEvent<LoadAdError> LoadFailed;

  // Answers with NativeAdLoaded or LoadFailed; may be called again for another ad.
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual std::string AdUnitId() const = 0;
};

}  // namespace pl::ads
