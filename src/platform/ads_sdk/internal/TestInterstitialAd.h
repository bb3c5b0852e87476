/*
 * Shows an interstitial through the shared full-screen flow; its null callback means closing
 * grants nothing.
 */
#pragma once

#include "platform/ads_sdk/InterstitialAd.h"
#include "platform/ads_sdk/internal/TestFullScreenAd.h"

namespace pl::ads::detail {

class TestInterstitialAd final : public TestFullScreenAd<InterstitialAd> {
 public:
  using TestFullScreenAd::TestFullScreenAd;
  void Show() override { StartShow(nullptr); }
};

}  // namespace pl::ads::detail
