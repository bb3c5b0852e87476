/*
 * Implements the ads SDK with configured answers, passing most work to one shared core that holds
 * the configuration. Initialisation, full-screen loads and the inspector read their outcome from
 * the core when called, then post the callback through PostAfterLatency, so a later settings
 * change does not alter an answer already posted. Full-screen formats share AnswerLoad, while
 * banner views and native loaders are objects that receive the core and answer their own LoadAd
 * calls. The setters edit the same configuration and so affect the calls that follow.
 */
#include "platform/ads_sdk/TestAdNetwork.h"

#include <algorithm>

#include "platform/ads_sdk/internal/AdNetworkConfigFile.h"
#include "platform/ads_sdk/internal/TestAdLoader.h"
#include "platform/ads_sdk/internal/TestAdNetworkCore.h"
#include "platform/ads_sdk/internal/TestAppOpenAd.h"
#include "platform/ads_sdk/internal/TestBannerView.h"
#include "platform/ads_sdk/internal/TestInterstitialAd.h"
#include "platform/ads_sdk/internal/TestRewardedAd.h"

namespace pl::ads {

namespace {

// Answers one full-screen load: an ad of type Ad, or the unit's error.
template <typename Ad, typename Callback>
void AnswerLoad(const std::shared_ptr<detail::TestAdNetworkCore>& core, AdFormat format,
                const std::string& adUnitId, Callback onLoaded) {
  // Error and reward are copied now, so calling SetFill after the load does not change this
  // answer.
  auto error = core->LoadError(adUnitId);
  Reward reward = core->Unit(adUnitId).reward;
  // Held weakly, so the waiting task does not keep the core alive; a strong pointer inside a task
  // that the core itself stores would form a cycle. The ad is given the same weak pointer.
  std::weak_ptr<detail::TestAdNetworkCore> weak = core;
  core->PostAfterLatency([weak, format, adUnitId, reward, error, onLoaded = std::move(onLoaded)] {
    // Calling an empty std::function would throw, so a load without a callback ends here.
    if (!onLoaded) return;
    if (error) {
      onLoaded(nullptr, error);
    } else {
      onLoaded(std::make_shared<Ad>(weak, format, adUnitId, reward), std::nullopt);
    }
  });
}

}  // namespace

TestAdNetwork::TestAdNetwork() : core_(std::make_shared<detail::TestAdNetworkCore>()) {}

// The delegated constructor creates core_ first, because LoadConfig writes into it.
TestAdNetwork::TestAdNetwork(const std::filesystem::path& configPath) : TestAdNetwork() {
  LoadConfig(configPath);
}

// Stopped explicitly, because another shared owner of the core could outlive this object.
TestAdNetwork::~TestAdNetwork() { core_->Stop(); }

void TestAdNetwork::Initialize(InitCallback onComplete) {
  // Copied at call time, so each callback gets the adapters configured when its own Initialize was
  // called.
  AdapterStatusMap adapters = core_->Config().adapters;
  core_->PostAfterLatency([adapters = std::move(adapters), onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(adapters);
  });
}

void TestAdNetwork::SetIosAppPauseOnFullScreenAd(bool pause) { core_->SetIosAppPause(pause); }

bool TestAdNetwork::IosAppPauseOnFullScreenAd() const { return core_->IosAppPause(); }

void TestAdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
  core_->SetRequestConfig(configuration);
}

RequestConfiguration TestAdNetwork::GetRequestConfiguration() const {
  return core_->RequestConfig();
}

void TestAdNetwork::LoadInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                       InterstitialLoadCallback onLoaded) {
  AnswerLoad<detail::TestInterstitialAd>(core_, AdFormat::Interstitial, adUnitId,
                                         std::move(onLoaded));
}

void TestAdNetwork::LoadRewardedAd(const std::string& adUnitId, const AdRequest&,
                                   RewardedLoadCallback onLoaded) {
  AnswerLoad<detail::TestRewardedAd>(core_, AdFormat::Rewarded, adUnitId, std::move(onLoaded));
}

void TestAdNetwork::LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation,
                                  const AdRequest&, AppOpenLoadCallback onLoaded) {
  // Neither the orientation nor the request affects the answer.
  AnswerLoad<detail::TestAppOpenAd>(core_, AdFormat::AppOpen, adUnitId, std::move(onLoaded));
}

std::shared_ptr<BannerView> TestAdNetwork::CreateBannerView(const std::string& adUnitId,
                                                            AdSize size, AdPosition position) {
  return std::make_shared<detail::TestBannerView>(
      core_, BannerInfo{core_->NextBannerId(), adUnitId, size, position});
}

std::shared_ptr<AdLoader> TestAdNetwork::CreateNativeAdLoader(const std::string& adUnitId) {
  return std::make_shared<detail::TestAdLoader>(core_, adUnitId);
}

void TestAdNetwork::OpenAdInspector(AdInspectorCallback onClosed) {
  bool fails = core_->Config().adInspectorFails;
  core_->PostAfterLatency([fails, onClosed = std::move(onClosed)] {
    if (!onClosed) return;
    if (fails) {
      onClosed(AdError{AdErrorCode::InternalError, "The ad inspector could not be opened."});
    } else {
      onClosed(std::nullopt);
    }
  });
}

bool TestAdNetwork::LoadConfig(const std::filesystem::path& path) {
  auto root = detail::AdNetworkConfigFile::Read(path);
  // A file that cannot be read resets the configuration to defaults instead of keeping the
  // previous one.
  if (!root) {
    core_->SetConfig({});
    return false;
  }
  bool clean = true;
  // The parsed configuration is installed even when the parser clears clean, so a false result
  // does not mean that nothing changed.
  core_->SetConfig(
      detail::AdNetworkConfigFile::ParseAds(*root, path.parent_path(), path.string(), clean));
  return clean;
}

void TestAdNetwork::SetConfig(TestAdNetworkConfig config) { core_->SetConfig(std::move(config)); }

// Returns a copy; edits to it take effect only once passed to SetConfig.
TestAdNetworkConfig TestAdNetwork::Config() const { return core_->Config(); }

std::string TestAdNetwork::ConfigJson() const {
  return detail::AdNetworkConfigFile::AdsToJson(core_->Config()).dump();
}

void TestAdNetwork::SetFill(const std::string& adUnitId, bool fills) {
  // The lambda captures its arguments by reference, so Edit has to run it before returning.
  core_->Edit([&](TestAdNetworkConfig& c) { c.EditUnit(adUnitId).fills = fills; });
}

void TestAdNetwork::SetShowFails(const std::string& adUnitId, bool fails) {
  core_->Edit([&](TestAdNetworkConfig& c) { c.EditUnit(adUnitId).showFails = fails; });
}

void TestAdNetwork::SetRewardWatched(const std::string& adUnitId, bool watched) {
  core_->Edit([&](TestAdNetworkConfig& c) { c.EditUnit(adUnitId).rewardWatched = watched; });
}

void TestAdNetwork::SetLatency(int ms) {
  // Negative times are raised to zero: -50 is stored as 0.
  core_->Edit([&](TestAdNetworkConfig& c) { c.latencyMs = std::max(0, ms); });
}

void TestAdNetwork::SetDisplayTime(int ms) {
  core_->Edit([&](TestAdNetworkConfig& c) { c.displayMs = std::max(0, ms); });
}

void TestAdNetwork::SetImmediate(bool immediate) { core_->SetImmediate(immediate); }

bool TestAdNetwork::Immediate() const { return core_->Immediate(); }

void TestAdNetwork::SetPresenter(FullScreenPresenter presenter) {
  core_->SetPresenter(std::move(presenter));
}

std::vector<BannerInfo> TestAdNetwork::VisibleBanners() const { return core_->VisibleBanners(); }

bool TestAdNetwork::WaitIdle(std::chrono::milliseconds timeout) { return core_->WaitIdle(timeout); }

}  // namespace pl::ads
