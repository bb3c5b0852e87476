#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads_sdk/AdError.h"
#include "platform/ads_sdk/BannerInfo.h"
#include "platform/ads_sdk/RequestConfiguration.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestAdNetworkConfig.h"
#include "platform/ads_sdk/internal/EventScheduler.h"

namespace pl::ads::detail {

// The state the network shares with the ad objects it hands out. Ads keep a weak
// reference, so an ad that outlives its network answers nothing.
class TestAdNetworkCore {
 public:
  TestAdNetworkConfig Config() const;
  void SetConfig(TestAdNetworkConfig config);
  AdUnitConfig Unit(const std::string& adUnitId) const;
  // The error a load of this unit answers with, or none when it fills.
  std::optional<LoadAdError> LoadError(const std::string& adUnitId) const;
  void Edit(const std::function<void(TestAdNetworkConfig&)>& edit);
  std::chrono::milliseconds Latency() const;
  std::chrono::milliseconds DisplayTime() const;

  bool Immediate() const { return immediate_; }
  void SetImmediate(bool immediate) { immediate_ = immediate; }
  // Runs the action after the delay on the worker, or at once in immediate mode.
  void Post(std::chrono::milliseconds delay, std::function<void()> action);
  void PostAfterLatency(std::function<void()> action) { Post(Latency(), std::move(action)); }
  void Stop() { scheduler_.Stop(); }
  bool WaitIdle(std::chrono::milliseconds timeout) { return scheduler_.WaitIdle(timeout); }

  TestAdNetwork::FullScreenPresenter Presenter() const;
  void SetPresenter(TestAdNetwork::FullScreenPresenter presenter);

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
  mutable std::mutex mutex_;
  TestAdNetworkConfig config_;
  TestAdNetwork::FullScreenPresenter presenter_;
  std::map<std::uint64_t, BannerInfo> visible_banners_;
  RequestConfiguration request_config_;
  bool ios_app_pause_ = false;
  bool full_screen_showing_ = false;
  std::atomic<bool> immediate_{false};
  std::atomic<std::uint64_t> next_banner_id_{1};
  EventScheduler scheduler_;
};

}  // namespace pl::ads::detail
