#pragma once

#include <string>

namespace pl {

// The ad network's ad unit ids of the five formats for one floor. One unit may serve several
// floors.
struct AdUnit {
  std::string InterstitialID;
  std::string BannerID;
  std::string RewardedID;
  std::string NativeID;
  std::string AppOpenID;
};

}  // namespace pl
