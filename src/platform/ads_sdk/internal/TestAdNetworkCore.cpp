#include "platform/ads_sdk/internal/TestAdNetworkCore.h"

#include <algorithm>

namespace pl::ads::detail {

void TestAdNetworkCore::SetConfig(TestAdNetworkConfig config) {
  std::lock_guard lock(mutex_);
  config_ = std::move(config);
  // Lookups of unknown ids rely on the default entry.
  config_.adUnits.try_emplace(TestAdNetworkConfig::kDefaultUnit);
}

AdUnitConfig TestAdNetworkCore::Unit(const std::string& adUnitId) const {
  std::lock_guard lock(mutex_);
  return config_.UnitFor(adUnitId);
}

// The empty id is tested first, so it gives InvalidRequest whatever the configuration says. Unit
// takes the mutex itself, so it must not be held here.
std::optional<LoadAdError> TestAdNetworkCore::LoadError(const std::string& adUnitId) const {
  if (adUnitId.empty()) {
    return LoadAdError{AdErrorCode::InvalidRequest, "The ad unit id is empty."};
  }
  if (!Unit(adUnitId).fills) {
    return LoadAdError{AdErrorCode::NoFill, "No fill."};
  }
  return std::nullopt;
}

std::chrono::milliseconds TestAdNetworkCore::DisplayTime() const {
  std::lock_guard lock(mutex_);
  return std::chrono::milliseconds(std::max(0, config_.displayMs));
}

// Test and set share one lock, so of two racing shows only one gets true. Whoever gets true must
// see to EndFullScreen, or later shows stay refused.
bool TestAdNetworkCore::TryBeginFullScreen() {
  std::lock_guard lock(mutex_);
  if (full_screen_showing_) return false;
  full_screen_showing_ = true;
  return true;
}

void TestAdNetworkCore::EndFullScreen() {
  std::lock_guard lock(mutex_);
  full_screen_showing_ = false;
}

// Entries are keyed by banner id: showing a banner again replaces its entry, and hiding one that
// isn't listed does nothing.
void TestAdNetworkCore::SetBannerVisible(const BannerInfo& banner, bool visible) {
  std::lock_guard lock(mutex_);
  if (visible) {
    visible_banners_[banner.id] = banner;
  } else {
    visible_banners_.erase(banner.id);
  }
}

// The map orders the result by rising banner id, not by when each banner appeared.
std::vector<BannerInfo> TestAdNetworkCore::VisibleBanners() const {
  std::lock_guard lock(mutex_);
  std::vector<BannerInfo> banners;
  for (const auto& [id, banner] : visible_banners_) banners.push_back(banner);
  return banners;
}

bool TestAdNetworkCore::IosAppPause() const { return Read(ios_app_pause_); }

void TestAdNetworkCore::SetIosAppPause(bool pause) { Write(ios_app_pause_, pause); }

RequestConfiguration TestAdNetworkCore::RequestConfig() const { return Read(request_config_); }

void TestAdNetworkCore::SetRequestConfig(const RequestConfiguration& configuration) {
  Write(request_config_, configuration);
}

}  // namespace pl::ads::detail
