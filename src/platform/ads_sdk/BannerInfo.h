#pragma once

#include <cstdint>
#include <string>

#include "platform/ads_sdk/AdPosition.h"
#include "platform/ads_sdk/AdSize.h"

namespace pl::ads {

// A banner on screen, for a renderer to draw.
struct BannerInfo {
  std::uint64_t id = 0;
  std::string adUnitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
};

}  // namespace pl::ads
