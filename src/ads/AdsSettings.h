#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdUnit.h"
#include "platform/engine/Application.h"

namespace pl {

// The ad settings asset: per platform, the floors (price tiers) at which ads are requested and
// the ad unit that serves each one. Read-only once loaded.
class AdsSettings {
 public:
  // The numeric order is the waterfall order.
  enum class FloorType : int { high = 0, medium = 1, low = 2, automatic = 3 };

  struct PlatformOption {
    struct Floor {
      FloorType floorType = FloorType::automatic;
      // Null means no ad unit: every id of this floor reads as "".
      std::shared_ptr<const AdUnit> adUnit;
    };
    std::vector<Floor> floors;
  };

  PlatformOption iOSAdSetting;
  PlatformOption androidAdSetting;

  // The running platform's floors sorted by type (stable), after one log line with the
  // platform's name; empty when the platform has no option.
  std::vector<PlatformOption::Floor> GetAvailableFloors() const;

  // The id of the first floor in array order with that type; "" when there is none.
  std::string GetInterstitialAdUnitId(FloorType floorType) const;
  std::string GetBannerAdUnitId(FloorType floorType) const;
  std::string GetRewardedAdUnitId(FloorType floorType) const;
  std::string GetNativeAdUnitId(FloorType floorType) const;
  std::string GetAppOpenAdUnitId(FloorType floorType) const;

  // The option a platform uses: ios and the editor take the iOS floors, android the Android
  // floors, anything else none (null).
  const PlatformOption* OptionFor(RuntimePlatform platform) const;

  // "high", "medium", "low", "automatic".
  static const char* FloorTypeName(FloorType floorType);

  // The asset file format (data/AdSettings.json). A broken part is logged and left out; a
  // missing or unreadable file gives settings without floors.
  static AdsSettings FromJson(std::string_view text);
  static AdsSettings Load(const std::filesystem::path& file);
  std::string ToJson() const;
};

}  // namespace pl
