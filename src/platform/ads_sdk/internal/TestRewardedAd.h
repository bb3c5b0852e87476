/*
 * Shows a rewarded ad through the shared full-screen flow, whose close step runs the caller's
 * callback only if the ad was watched.
 */
#pragma once

#include "platform/ads_sdk/RewardedAd.h"
#include "platform/ads_sdk/internal/TestFullScreenAd.h"

namespace pl::ads::detail {

class TestRewardedAd final : public TestFullScreenAd<RewardedAd> {
 public:
  using TestFullScreenAd::TestFullScreenAd;
  void Show(RewardCallback onReward) override { StartShow(std::move(onReward)); }
  Reward GetReward() const override { return GrantedReward(); }
};

}  // namespace pl::ads::detail
