#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_sdk/AdsSdk.h"
#include "platform/ads_sdk/BannerInfo.h"
#include "platform/ads_sdk/FullScreenAdInfo.h"
#include "platform/ads_sdk/TestAdNetworkConfig.h"

namespace pl::ads {

namespace detail {
class TestAdNetworkCore;
}

// The built-in ad network: answers every call on its own worker thread after the configured
// latency, or inside the call in immediate mode. Whether an ad unit fills, whether a show
// fails and whether a rewarded video is watched come from its configuration, read at the
// time of each load or show. All methods are thread-safe.
class TestAdNetwork final : public AdsSdk {
 public:
  // Called when a full-screen ad opens; call onClosed (once, from any thread) when the
  // player closes the screen. Runs on the worker thread, or inside Show in immediate mode.
  using FullScreenPresenter =
      std::function<void(const FullScreenAdInfo& ad, std::function<void()> onClosed)>;

  // Built-in defaults: every unit fills, shows succeed, rewards are watched.
  TestAdNetwork();
  // A missing or broken file logs a warning and leaves the built-in defaults.
  explicit TestAdNetwork(const std::filesystem::path& configPath);
  // Stops the worker; answers still pending are dropped.
  ~TestAdNetwork() override;
  TestAdNetwork(const TestAdNetwork&) = delete;
  TestAdNetwork& operator=(const TestAdNetwork&) = delete;

  void Initialize(InitCallback onComplete) override;
  void SetIosAppPauseOnFullScreenAd(bool pause) override;
  bool IosAppPauseOnFullScreenAd() const override;
  void SetRequestConfiguration(const RequestConfiguration& configuration) override;
  RequestConfiguration GetRequestConfiguration() const override;
  void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                          InterstitialLoadCallback onLoaded) override;
  void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                      RewardedLoadCallback onLoaded) override;
  void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation,
                     const AdRequest& request, AppOpenLoadCallback onLoaded) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                               AdPosition position) override;
  std::shared_ptr<AdLoader> CreateNativeAdLoader(const std::string& adUnitId) override;
  void OpenAdInspector(AdInspectorCallback onClosed) override;

  // Replaces the whole configuration with the file's; returns false (after a warning) when
  // the file is missing or broken, in which case the built-in defaults apply, or when some
  // field was ignored.
  bool LoadConfig(const std::filesystem::path& path);
  void SetConfig(TestAdNetworkConfig config);
  TestAdNetworkConfig Config() const;
  // The current configuration in the file's JSON format.
  std::string ConfigJson() const;

  // Per ad unit id; "default" changes the fallback entry. An id without an entry gets one,
  // copied from the default entry.
  void SetFill(const std::string& adUnitId, bool fills);
  void SetShowFails(const std::string& adUnitId, bool fails);
  void SetRewardWatched(const std::string& adUnitId, bool watched);
  void SetLatency(int ms);
  void SetDisplayTime(int ms);

  // Immediate mode answers synchronously inside each call, on the calling thread, and closes
  // full-screen ads at once when no presenter is set.
  void SetImmediate(bool immediate);
  bool Immediate() const;
  // An empty presenter means headless: ads close after the display time.
  void SetPresenter(FullScreenPresenter presenter);

  // Banners loaded, not hidden and not destroyed.
  std::vector<BannerInfo> VisibleBanners() const;
  // Threaded mode: waits until no answer is pending; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  std::shared_ptr<detail::TestAdNetworkCore> core_;
};

}  // namespace pl::ads
