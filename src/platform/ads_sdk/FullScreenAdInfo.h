#pragma once

#include <string>

#include "platform/ads_sdk/AdFormat.h"
#include "platform/ads_sdk/Reward.h"

namespace pl::ads {

// What a window layer needs to present a test full-screen ad.
struct FullScreenAdInfo {
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  // Rewarded only: whether closing the screen grants the reward.
  bool rewardWatched = false;
  Reward reward;
};

}  // namespace pl::ads
