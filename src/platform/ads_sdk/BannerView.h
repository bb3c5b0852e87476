#pragma once

#include <string>

#include "platform/ads_sdk/AdError.h"
#include "platform/ads_sdk/AdEvent.h"
#include "platform/ads_sdk/AdPosition.h"
#include "platform/ads_sdk/AdRequest.h"
#include "platform/ads_sdk/AdSize.h"

namespace pl::ads {

// A banner strip that displays itself once loaded (unless hidden). Events come on the
// SDK's thread.
class BannerView {
 public:
  virtual ~BannerView() = default;

  AdEvent<> Loaded;
  AdEvent<LoadAdError> LoadFailed;

  // Answers with Loaded or LoadFailed; a loaded banner stays loaded when a reload fails.
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Removes the banner from the screen for good; pending events are dropped.
  virtual void Destroy() = 0;

  virtual std::string AdUnitId() const = 0;
  virtual AdSize Size() const = 0;
  virtual AdPosition Position() const = 0;
};

}  // namespace pl::ads
