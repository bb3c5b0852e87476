#pragma once

#include "platform/ads_sdk/NativeAdContent.h"
#include "platform/ads_sdk/Reward.h"

namespace pl::ads {

// How the test-ad network answers for one ad unit id.
struct AdUnitConfig {
  bool fills = true;
  bool showFails = false;
  // Rewarded: the video is watched far enough to grant the reward.
  bool rewardWatched = true;
  Reward reward{"coins", 1.0};
  NativeAdContent native;
};

}  // namespace pl::ads
