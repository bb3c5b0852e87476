#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads_sdk/AdError.h"
#include "platform/ads_sdk/BannerInfo.h"
#include "platform/ads_sdk/RequestConfiguration.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestAdNetworkConfig.h"
#include "platform/ads_sdk/internal/TestSdkCore.h"

namespace pl::ads::detail {

// The state the network shares with the ad objects it hands out. Ads keep a weak
// reference, so an ad that outlives its network answers nothing.
class TestAdNetworkCore : public TestSdkCore<TestAdNetworkConfig, TestAdNetwork::FullScreenPresenter> {
 public:
  void SetConfig(TestAdNetworkConfig config);
  AdUnitConfig Unit(const std::string& adUnitId) const;
  // The error a load of this unit answers with, or none when it fills.
  std::optional<LoadAdError> LoadError(const std::string& adUnitId) const;
  std::chrono::milliseconds DisplayTime() const;

  // One full-screen ad at a time: false when another one is showing.
  bool TryBeginFullScreen();
  void EndFullScreen();

  std::uint64_t NextBannerId() { return next_banner_id_++; }
  // Puts the banner on screen or takes it off.
  void SetBannerVisible(const BannerInfo& banner, bool visible);
  std::vector<BannerInfo> VisibleBanners() const;

  bool IosAppPause() const;
  void SetIosAppPause(bool pause);
  RequestConfiguration RequestConfig() const;
  void SetRequestConfig(const RequestConfiguration& configuration);

 private:
  std::map<std::uint64_t, BannerInfo> visible_banners_;
  RequestConfiguration request_config_;
  bool ios_app_pause_ = false;
  bool full_screen_showing_ = false;
  std::atomic<std::uint64_t> next_banner_id_{1};
};

}  // namespace pl::ads::detail
