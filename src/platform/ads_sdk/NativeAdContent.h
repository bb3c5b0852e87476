#pragma once

#include <set>
#include <string>

#include "platform/ads_sdk/AdImage.h"
#include "platform/ads_sdk/NativeAsset.h"

namespace pl::ads {

// What a test native ad shows, and which asset registrations it refuses.
struct NativeAdContent {
  std::string headline = "Pitlane Test Ad";
  std::string callToAction = "Install";
  std::string advertiser = "Test Advertiser";
  AdImage icon{"", {0.95f, 0.55f, 0.1f, 1.0f}};
  AdImage adChoicesLogo{"", {0.2f, 0.6f, 0.9f, 1.0f}};
  std::set<NativeAsset> refusedRegistrations;
};

}  // namespace pl::ads
