#pragma once

#include <functional>

#include "platform/ads_sdk/FullScreenAd.h"
#include "platform/ads_sdk/Reward.h"

namespace pl::ads {

class RewardedAd : public FullScreenAd {
 public:
  using RewardCallback = std::function<void(const Reward&)>;

  // onReward runs once when the video was watched far enough, before Closed;
  // a video closed early calls nothing but Closed.
  virtual void Show(RewardCallback onReward) = 0;
  // The reward this ad grants.
  virtual Reward GetReward() const = 0;
};

}  // namespace pl::ads
