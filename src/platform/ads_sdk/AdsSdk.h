#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads_sdk/AdError.h"
#include "platform/ads_sdk/AdLoader.h"
#include "platform/ads_sdk/AdPosition.h"
#include "platform/ads_sdk/AdRequest.h"
#include "platform/ads_sdk/AdSize.h"
#include "platform/ads_sdk/AdapterStatus.h"
#include "platform/ads_sdk/AppOpenAd.h"
#include "platform/ads_sdk/BannerView.h"
#include "platform/ads_sdk/InterstitialAd.h"
#include "platform/ads_sdk/NativeAd.h"
#include "platform/ads_sdk/RequestConfiguration.h"
#include "platform/ads_sdk/Reward.h"
#include "platform/ads_sdk/RewardedAd.h"
#include "platform/ads_sdk/ScreenOrientation.h"

namespace pl::ads {

// The mobile ads SDK. Every callback and event comes on the SDK's own thread (or, for an
// implementation in immediate mode, inside the call); game code hands them to the main
// thread before touching its state.
class AdsSdk {
 public:
  using InitCallback = std::function<void(const AdapterStatusMap&)>;
  // Exactly one of ad and error is set.
  using InterstitialLoadCallback =
      std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error)>;
  using RewardedLoadCallback =
      std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error)>;
  using AppOpenLoadCallback =
      std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error)>;
  // error is empty when the inspector opened and closed normally.
  using AdInspectorCallback = std::function<void(std::optional<AdError> error)>;

  virtual ~AdsSdk() = default;

  // Every call gets its own completion callback.
  virtual void Initialize(InitCallback onComplete) = 0;
  // On iOS: whether the application pauses while a full-screen ad is shown.
  virtual void SetIosAppPauseOnFullScreenAd(bool pause) = 0;
  virtual bool IosAppPauseOnFullScreenAd() const = 0;
  virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
  virtual RequestConfiguration GetRequestConfiguration() const = 0;

  virtual void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                  InterstitialLoadCallback onLoaded) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                              RewardedLoadCallback onLoaded) = 0;
  virtual void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation,
                             const AdRequest& request, AppOpenLoadCallback onLoaded) = 0;
  // The view loads nothing until LoadAd.
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;
  // A loader for the native format only.
  virtual std::shared_ptr<AdLoader> CreateNativeAdLoader(const std::string& adUnitId) = 0;

  // Opens the SDK's diagnostic screen; onClosed reports an error when it could not open.
  virtual void OpenAdInspector(AdInspectorCallback onClosed) = 0;
};

}  // namespace pl::ads
