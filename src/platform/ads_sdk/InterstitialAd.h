#pragma once

#include "platform/ads_sdk/FullScreenAd.h"

namespace pl::ads {

class InterstitialAd : public FullScreenAd {
 public:
  // Answers with Opened then Closed, or with FailedToShow.
  virtual void Show() = 0;
};

}  // namespace pl::ads
