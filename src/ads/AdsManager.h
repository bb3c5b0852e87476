#pragma once

#include <functional>
#include <utility>
#include <memory>
#include <vector>

#include "ads/AdsSettings.h"
#include "platform/ads_sdk/AdsSdk.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

namespace ads_detail {
class MainThreadRelay;
}

// The one object through which the game deals with advertising. It lives for the whole run,
// keeps at most one loaded ad of each format and refills them every 60 s once initialised.
// Every SDK event is handed to the main thread before it touches the manager, so every callback
// given here runs on the main thread, at a frame after the SDK's answer.
// The SDK is the engine service ads::AdsSdk; without it every request reports false.
class AdsManager : public Behaviour {
  PL_BEHAVIOUR(AdsManager)
 public:
  using FloorType = AdsSettings::FloorType;
  using Floor = AdsSettings::PlatformOption::Floor;
  // Called at most once per request chain: true when an ad loaded (for ShowRewarded: when the
  // reward was earned).
  using ResultCallback = std::function<void(bool)>;
  using CloseCallback = std::function<void()>;

  static constexpr const char* kObjectName = "AdsManager";
  static constexpr const char* kSettingsPath = "Ads/AdSettings";
  static constexpr double kPreloadPeriodSeconds = 60.0;

  // The live manager; finds one in the loaded scenes or creates the object "AdsManager" (which
  // survives scene loads). Never null while an engine runs.
  static AdsManager* Instance();
  static void Bind(Registry& r);

  // The loaded native ad, read by the native-ad screen.
  std::shared_ptr<ads::NativeAd> nativeAd;
  // A screen may mark a native ad as on screen; the manager only clears it.
  bool isNativeShowing = false;
  // Loaded from the resource "Ads/AdSettings" when empty.
  std::shared_ptr<const AdsSettings> adsSettings;

  // Start-up: iOS pause flag, request configuration, SDK initialisation. Each call initialises
  // again and, on completion, starts its own preload schedule.
  void InitAdsSdk();
  void HandleInitCompleteAction(const ads::AdapterStatusMap& status);
  // The preload pass: native, interstitial, rewarded (when not ready) and app-open (always).
  void PreloadAdRequests();
  ads::AdRequest CreateAdRequest();

  // True once the no-ads product was bought: interstitial, banner and app-open ads stay away
  // from then on; rewarded videos (the player's choice) and native ads (part of the loading
  // screen) stay.
  bool AdsRemoved();

  // The settings-store flag "userConsent" (1 or 0); nothing in the ads reads it.
  void SetUserConsent(bool value);
  bool UserConsentWasSet();

  // Interstitial.
  void RequestInterstitialAd();
  void RequestInterstitialAd(ResultCallback action);
  void RequestInterstitialWithFloor(FloorType floor, ResultCallback action);
  // Held and the SDK can show it.
  bool IsInterstitialLoaded();
  // Without a showable ad, calls action at once; otherwise action runs when the ad closes
  // (not when it fails to show).
  void ShowInterstitial();
  void ShowInterstitial(CloseCallback action);
  // Stops the manager's own routines (a pending app-open check), shows the interstitial and
  // runs while it is on screen. Await it from the caller's routine; do not start it on the
  // manager itself, since its first step stops the manager's routines.
  Coroutine ShowInterstitialRoutine(CloseCallback onCloseOrFailCallback = nullptr);
  // A handle is held, whether or not it can be shown yet.
  bool CanShowInterstitialAd();
  void RestartInterstitialCooldown();

  // Rewarded.
  void RequestRewardedAd();
  void RequestRewardedAd(ResultCallback action);
  void RequestRewardedAdWithFloor(FloorType floorType, ResultCallback action);
  // action(false) at once when nothing can be shown; action(true) when the reward is earned;
  // action(false) when the video is closed without its reward or fails to show. Once per show.
  void ShowRewarded(ResultCallback action);
  // Automation form: shows with no callback of game code.
  void ShowRewarded();
  bool CanShowRewardAd();

  // Banner: 320 x 50 at the top centre, displayed once loaded.
  void RequestBannerAd();
  void RequestBannerAd(ResultCallback action);
  void RequestBannerTop();
  void DestroyBannerTop();

  // Native.
  void RequestNativeAd();
  void RequestNativeAd(ResultCallback action);
  void RequestNativeAdWithFloor(FloorType floorType, ResultCallback action);
  void DestroyNativeAd();
  bool IsNativeAdReady();
  bool IsNativeAdLoading();

  // App-open: a newer ad replaces the held one without destroying it.
  void RequestAppOpenAd();
  void RequestAppOpenAd(ResultCallback action);
  void RequestAppOpenWithFloor(FloorType floor, ResultCallback action);
  // Start the check routine that shows the held app-open ad unless another ad or the loading
  // scene is on screen.
  void ShowAppOpenAdIfAvailable();
  void ShowAppOpenAdConditionally();

  void OpenAdInspector();

  // Views of the state flags, for screens, tests and the automation.
  bool IsInterstitialShowing() { return interstitialShowing; }
  bool IsBannerShowing() { return isBannerShowing; }
  bool IsRewardedShowing() { return isRewardedShowing; }
  bool IsShowingAppOpenAd() { return isShowingAppOpenAd; }
  bool HasAppOpenAd() { return appOpenAd != nullptr; }
  const std::shared_ptr<ads::AppOpenAd>& AppOpenAdHeld() const { return appOpenAd; }
  // Preload schedules running: one per completed initialisation.
  int PreloadSchedules() { return static_cast<int>(preloadSchedules_.size()); }
  // The settings asset in its file format, "" when none is loaded (automation `call`).
  std::string AdSettingsJson();
  // The built-in test-ad network's configuration as JSON; "" for any other SDK.
  std::string AdNetworkConfigJson();
  // Writes both of the above to the log, one line each.
  void LogAdConfiguration();

  void Awake() override;
  void Update() override;
  // While a full-screen ad covers the game, the game is silent, as a phone's ad SDK keeps it.
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focus) override;
  void OnDestroy() override;

  AdsManager();
  ~AdsManager() override;

 private:
  ads::AdsSdk* Sdk();
  const AdsSettings& Settings();
  // The price-floor walk of one format: its floors still to try, highest first, and the number
  // of its newest chain. Each public request starts a new chain; a superseded chain ends at its
  // next answer instead of walking the newer chain's floors.
  struct FloorWalk {
    std::vector<Floor> floors;
    int chain = 0;
  };
  using FloorRequest = void (AdsManager::*)(FloorType, ResultCallback);
  // Starts a new chain of `walk` over the settings' floors.
  void StartFloorWalk(FloorWalk& walk, FloorRequest request, ResultCallback action, bool logSteps);
  // Asks `request` for the first floor left; on a miss of the current chain, drops it and asks
  // for the next; `action` gets the final answer (false once no floor is left).
  void WalkFloors(FloorWalk& walk, FloorRequest request, ResultCallback action, bool logSteps);
  void RequestAndShowBanner(FloorType floorType, ResultCallback action);
  void AttachRewardedHandlers(const std::shared_ptr<ads::RewardedAd>& ad);
  void AppOpenAdEnded(const std::weak_ptr<ads::AppOpenAd>& ended);
  void HookSceneChanges();
  Coroutine ShowAppOpenAdIfAvailableEnumerator();
  // Carries an SDK event from any thread to this manager on the main thread.
  struct Hop;
  Hop MainThreadHop();

  std::shared_ptr<ads::InterstitialAd> interstitialAd;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  std::shared_ptr<ads::BannerView> bannerView;
  std::shared_ptr<ads::AdLoader> nativeAdLoader;
  std::shared_ptr<ads::AppOpenAd> appOpenAd;
  bool isNativeAdReady = false;
  bool isNativeAdLoading = false;
  bool interstitialShowing = false;
  bool isBannerShowing = false;
  bool isRewardedShowing = false;
  bool isShowingAppOpenAd = false;
  FloorWalk interstitialWalk_;
  FloorWalk rewardedWalk_;
  FloorWalk bannerWalk_;
  FloorWalk nativeWalk_;
  FloorWalk appOpenWalk_;
  bool soundCovered_ = false;
  void CoverSound(bool on);
  // A show was asked for and has not closed or failed yet: the preload pass must not destroy
  // that ad, or its closing events would never come.
  bool interstitialShowAsked_ = false;
  bool rewardedShowAsked_ = false;
  // The result of the rewarded show under way: settled once, by its reward or else by its close
  // or failure to show.
  struct RewardedShow {
    ResultCallback action;
    bool settled = false;
    void Settle(bool rewarded) {
      if (std::exchange(settled, true)) return;
      if (action) action(rewarded);
    }
  };
  std::shared_ptr<RewardedShow> rewardedShow_;
  // Game time of each schedule's next preload pass.
  std::vector<double> preloadSchedules_;
  std::shared_ptr<ads_detail::MainThreadRelay> relay_;
  bool sceneHookAdded_ = false;
  bool warnedNoSdk_ = false;
  bool warnedNoSettings_ = false;
};

}  // namespace pl
