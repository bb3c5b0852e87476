#include "ads/AdsManager.h"

#include <charconv>
#include <utility>

#include "ads/internal/MainThreadRelay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/store/SettingsStore.h"
#include "progress/Keys.h"

namespace pl {
namespace {

// The single live manager, with the engine it lives in: a handle from an earlier engine
// must not resolve against a newer one.
Ref<AdsManager> instance;
// Compared by address and never dereferenced, so it may outlast the engine it names.
Engine* instanceEngine = nullptr;

// The engine is compared before the handle is resolved, so a handle left from another engine is
// not touched. Null also covers a manager that still resolves but is no longer alive.
AdsManager* LiveInstance() {
  if (instanceEngine != Engine::CurrentOrNull()) return nullptr;
  AdsManager* m = instance.get();
  return m && m->alive() ? m : nullptr;
}

// Handle and engine are recorded together because LiveInstance trusts the handle only while the
// engine matches. Running it twice for the same manager, from Instance and then Awake, records the
// same values again.
void Adopt(AdsManager* m) {
  instance = m;
  instanceEngine = &engine();
  engine().DontDestroyOnLoad(m->gameObject());
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The shortest text that reads back as the same double ("1", "2.5").
std::string NumberText(double value) {
  // The shortest form of a double needs at most 24 characters, so 64 is ample. The to_string
  // fallback would print six decimals, 2.5 as "2.500000".
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// Loaders treat a missing ad as a failure even without an error object; the log line then ends in
// empty text.
std::string ErrorText(const std::optional<ads::AdError>& error) {
  return error ? error->ToString() : "";
}

}  // namespace

// Defined here and only declared in the header, so that the header needs no more than a forward
// declaration of MainThreadRelay.
struct AdsManager::Hop : ads_detail::RelayHop<AdsManager> {};

// Needs a current engine, since the relay is built on that engine's main thread.
AdsManager::AdsManager()
    : relay_(std::make_shared<ads_detail::MainThreadRelay>(engine().mainThread())) {}

// OnDestroy closes the relay as well, so Close can run twice on the same one. Closing here covers
// a manager deleted without OnDestroy.
AdsManager::~AdsManager() { relay_->Close(); }

// Each hop shares ownership of the relay but holds the manager only by Ref. SDK callbacks can
// therefore keep their copies after the manager is gone without keeping it alive.
AdsManager::Hop AdsManager::MainThreadHop() { return Hop{{relay_, Ref<AdsManager>(this)}}; }

// Looks for the adopted manager first, then for one in the loaded scenes, and creates an object
// only when both fail. Needs a running engine.
AdsManager* AdsManager::Instance() {
  if (AdsManager* m = LiveInstance()) return m;
  Engine& e = engine();
  AdsManager* m = e.FindObjectOfType<AdsManager>();
  if (!m) m = e.CreateObject(kObjectName)->AddComponent<AdsManager>();
  // Awake may still wait for a scene builder's batch; the instance is taken here already.
  Adopt(m);
  m->HookSceneChanges();
  return m;
}

// Instance and Awake both call this; the exchange lets only the first call through, so one manager
// adds one handler. The handler captures a Ref instead of this because the scene list may still
// hold it after the manager is destroyed, and it then does nothing.
void AdsManager::HookSceneChanges() {
  if (std::exchange(sceneHookAdded_, true)) return;
  // The banner belongs to the screen that asked for it: a new scene starts without one, and
  // its screens ask again in their start if they want one.
  Ref<AdsManager> self(this);
  engine().scenes().sceneLoaded.push_back([self](const std::string&) {
    if (AdsManager* m = self.get()) m->DestroyBannerTop();
  });
}

void AdsManager::Bind(Registry& r) {
  using M = AdsManager;
  r.Bind("InitAdmob", &M::InitAdsSdk);
  r.Bind("PreloadAdRequests", &M::PreloadAdRequests);
  r.Bind("SetUserConsent", &M::SetUserConsent);
  r.Bind("UserConsentWasSet", &M::UserConsentWasSet);
  r.Bind("RequestInterstitialAd", static_cast<void (M::*)()>(&M::RequestInterstitialAd));
  r.Bind("IsInterstitialLoaded", &M::IsInterstitialLoaded);
  r.Bind("ShowInterstitial", static_cast<void (M::*)()>(&M::ShowInterstitial));
  r.Bind("CanShowInterstitialAd", &M::CanShowInterstitialAd);
  r.Bind("RestartInterstialCooldown", &M::RestartInterstitialCooldown);
  r.Bind("RequestRewardedAd", static_cast<void (M::*)()>(&M::RequestRewardedAd));
  r.Bind("ShowRewarded", static_cast<void (M::*)()>(&M::ShowRewarded));
  r.Bind("CanShowRewardAd", &M::CanShowRewardAd);
  r.Bind("RequestBannerTop", &M::RequestBannerTop);
  r.Bind("DestroyBannerTop", &M::DestroyBannerTop);
  r.Bind("RequestNativeAd", static_cast<void (M::*)()>(&M::RequestNativeAd));
  r.Bind("DestroyNativeAd", &M::DestroyNativeAd);
  r.Bind("IsNativeAdReady", &M::IsNativeAdReady);
  r.Bind("IsNativeAdLoading", &M::IsNativeAdLoading);
  r.Bind("RequestAppOpenAd", static_cast<void (M::*)()>(&M::RequestAppOpenAd));
  r.Bind("ShowAppOpenAdIfAvailable", &M::ShowAppOpenAdIfAvailable);
  r.Bind("ShowAppOpenAdConditionally", &M::ShowAppOpenAdConditionally);
  r.Bind("OpenAdInspector", &M::OpenAdInspector);
  r.Bind("AdSettingsJson", &M::AdSettingsJson);
  r.Bind("AdNetworkConfigJson", &M::AdNetworkConfigJson);
  r.Bind("LogAdConfiguration", &M::LogAdConfiguration);
  r.Bind("IsInterstialShowing", &M::IsInterstitialShowing);
  r.Bind("IsBannerShowing", &M::IsBannerShowing);
  r.Bind("IsRewardedShowing", &M::IsRewardedShowing);
  r.Bind("IsShowingAppOpenAd", &M::IsShowingAppOpenAd);
  r.Bind("HasAppOpenAd", &M::HasAppOpenAd);
  r.Bind("PreloadSchedules", &M::PreloadSchedules);
}

// live equals this when Instance adopted the manager before its Awake ran. A second manager, for
// instance one placed in a later scene, removes itself and leaves the first in charge.
void AdsManager::Awake() {
  AdsManager* live = LiveInstance();
  if (!live || live == this) {
    Adopt(this);
    HookSceneChanges();
  } else {
    engine().Destroy(this);
  }
}

void AdsManager::OnDestroy() {
  // LateUpdate will not run again to lift the cover, so a manager destroyed during a full-screen
  // ad would otherwise leave the game silent.
  CoverSound(false);
  relay_->Close();
  // A duplicate that Awake discarded also passes through here; the comparison keeps it from
  // clearing the record of the live manager.
  if (instanceEngine == Engine::CurrentOrNull() && instance.get() == this) {
    instance.reset();
    instanceEngine = nullptr;
  }
}

// Looked up on each call, so a service set after start-up is still found. The warning appears once
// per manager; callers must handle null.
ads::AdsSdk* AdsManager::Sdk() {
  ads::AdsSdk* sdk = engine().Service<ads::AdsSdk>();
  if (!sdk && !warnedNoSdk_) {
    warnedNoSdk_ = true;
    Log::Warning("AdsManager: no ads SDK; the program must set the ads::AdsSdk service. Every ad request reports not loaded.");
  }
  return sdk;
}

// A failed load is tried again on the next call, so settings that become available later are
// picked up, while the warning is logged only once.
const AdsSettings& AdsManager::Settings() {
  // A screen may request a banner before the first preload pass has loaded the settings.
  if (!adsSettings) adsSettings = engine().resources().Load<AdsSettings>(kSettingsPath);
  if (adsSettings) return *adsSettings;
  // Static because the method returns a reference, which must stay valid after the call.
  static const AdsSettings kNoFloors;
  if (std::exchange(warnedNoSettings_, true)) return kNoFloors;
  Log::Warning(std::string("AdsManager: no ad settings at the resource \"") + kSettingsPath +
               "\"; load data/AdSettings.json into the resources. No floors to request.");
  return kNoFloors;
}

// The request configuration is set before Initialize, so it is in place when the SDK starts up.
// The status map is copied into the hop because the reference belongs to the SDK's callback and
// the hop may run after that has returned.
void AdsManager::InitAdsSdk() {
  Log::Info("Init admob");
  ads::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  sdk->SetIosAppPauseOnFullScreenAd(true);
  ads::RequestConfiguration configuration;
  configuration.sameAppKeyEnabled = true;
  sdk->SetRequestConfiguration(configuration);
  Hop hop = MainThreadHop();
  sdk->Initialize([hop](const ads::AdapterStatusMap& status) {
    hop([status](AdsManager& m) { m.HandleInitCompleteAction(status); });
  });
}

void AdsManager::HandleInitCompleteAction(const ads::AdapterStatusMap& status) {
  Log::Info("AdMob Initialization complete.");
  for (const auto& [name, adapter] : status) {
    if (adapter.state == ads::AdapterState::NotReady)
      Log::Info("Adapter: " + name + " not ready.");
    else if (adapter.state == ads::AdapterState::Ready)
      Log::Info("Adapter: " + name + " is initialized.");
  }
  MainThreadHop()([](AdsManager& m) {
    // Due now: the first pass runs in this frame's Update.
    m.preloadSchedules_.push_back(engine().time().time());
  });
}

void AdsManager::LateUpdate() { CoverSound(interstitialShowing || isRewardedShowing || isShowingAppOpenAd); }

// Called every frame but passes on changes only: an ad that stays up for 300 frames causes one
// Cover(true) and, after it closes, one Cover(false).
void AdsManager::CoverSound(bool on) {
  if (on == soundCovered_) return;
  soundCovered_ = on;
  if (AudioSystem* audio = AudioSystem::Of(engine())) audio->Cover(on);
}

void AdsManager::Update() {
  // A purchase made while a banner is up takes it down at once.
  if (bannerView && AdsRemoved()) DestroyBannerTop();
  // A schedule pushed at 12.0 is due at once and moves to 72.0. The next time is counted from the
  // due time, not from now, so passes do not drift. After a long stall the missed passes are made
  // up one per frame: at now = 200 an entry of 72 goes to 132, 192 and 252 over three updates. The
  // small tolerance lets a due time that rounding put just above now count as reached.
  double now = engine().time().time();
  for (double& next : preloadSchedules_) {
    if (now + 1e-9 < next) continue;
    next += kPreloadPeriodSeconds;
    PreloadAdRequests();
  }
}

// Native ads are refilled first and regardless of the no-ads purchase. Interstitial and rewarded
// ads are requested only when none can be shown and no show is pending, because a new request
// destroys the held ad. App-open has no such test and is renewed on each pass.
void AdsManager::PreloadAdRequests() {
  Log::Info(" Preload Ad Requests...");
  if (!adsSettings) adsSettings = engine().resources().Load<AdsSettings>(kSettingsPath);
  if (!isNativeAdReady || !nativeAd) RequestNativeAd(nullptr);
  bool removed = AdsRemoved();
  if ((!interstitialAd || !interstitialAd->CanShowAd()) && !interstitialShowAsked_ && !removed) {
    Log::Info(" Request interstitial preloadfunction");
    RequestInterstitialAd(nullptr);
  }
  if ((!rewardedAd || !rewardedAd->CanShowAd()) && !rewardedShowAsked_) RequestRewardedAd(nullptr);
  if (!removed) RequestAppOpenAd(nullptr);
}

ads::AdRequest AdsManager::CreateAdRequest() { return ads::AdRequest{}; }

// Without a settings store the answer is false, so ads stay on.
bool AdsManager::AdsRemoved() {
  // The shop writes "no_ads" with 0, so the purchase is the key's presence, not its value.
  auto* store = engine().Service<SettingsStore>();
  return store && store->HasKey(keys::kNoAds);
}

void AdsManager::SetUserConsent(bool value) {
  if (auto* store = engine().Service<SettingsStore>()) store->SetInt("userConsent", value ? 1 : 0);
}

// True only for a stored 1. A stored refusal (0) and a missing key both give false, so the result
// cannot tell "refused" from "not asked yet".
bool AdsManager::UserConsentWasSet() {
  auto* store = engine().Service<SettingsStore>();
  return store && store->HasKey("userConsent") && store->GetInt("userConsent") == 1;
}

// Raising the number first makes answers still on their way to an older chain fail the comparison
// in WalkFloors. The floor list is filled anew because a walk uses it up by erasing.
void AdsManager::StartFloorWalk(FloorWalk& walk, FloorRequest request, ResultCallback action, bool logSteps) {
  ++walk.chain;
  walk.floors = Settings().GetAvailableFloors();
  WalkFloors(walk, request, std::move(action), logSteps);
}

// With three floors, a miss on the first leaves two and asks the next; a third miss leaves none,
// and action gets false. Only the interstitial walk passes logSteps, which is why the log texts
// can name that format.
void AdsManager::WalkFloors(FloorWalk& walk, FloorRequest request, ResultCallback action, bool logSteps) {
  if (logSteps) Log::Info(" Request interstitial ad until found count: " + std::to_string(walk.floors.size()));
  if (walk.floors.empty()) {
    if (action) action(false);
    return;
  }
  // Copied into the callback to be compared with walk.chain when the answer comes. walk itself is
  // captured by reference, which works because it is a member of this manager.
  int chain = walk.chain;
  (this->*request)(walk.floors.front().floorType, [this, &walk, chain, request, action, logSteps](bool loaded) {
    if (loaded && logSteps) Log::Info("Requested Interstitial: Success");
    // Must come before the erase: once a newer chain has started, the list holds that chain's
    // floors, and dropping one here would make it skip a floor. An old chain still reports its own
    // result to its own caller.
    if (loaded || chain != walk.chain) {
      if (action) action(loaded);
      return;
    }
    if (logSteps) Log::Info("Requested Interstitial: False->Repet");
    // The answered floor is removed before recursing, otherwise the same floor would be asked for
    // ever. Without an SDK the requests answer at once, so the recursion then runs through all
    // floors within a single call.
    walk.floors.erase(walk.floors.begin());
    WalkFloors(walk, request, action, logSteps);
  });
}

void AdsManager::RequestInterstitialAd() { RequestInterstitialAd(nullptr); }

void AdsManager::RequestInterstitialAd(ResultCallback action) {
  if (AdsRemoved()) {
    if (action) action(false);
    return;
  }
  StartFloorWalk(interstitialWalk_, &AdsManager::RequestInterstitialWithFloor, std::move(action), true);
}

void AdsManager::RequestInterstitialWithFloor(FloorType floor, ResultCallback action) {
  std::string id = Settings().GetInterstitialAdUnitId(floor);
  if (interstitialAd) {
    interstitialAd->Destroy();
    interstitialAd.reset();
    // A destroyed ad sends no closing event any more.
    interstitialShowAsked_ = false;
    interstitialShowing = false;
  }
  ads::AdsSdk* sdk = Sdk();
  if (!sdk) {
    if (action) action(false);
    return;
  }
  Hop hop = MainThreadHop();
  sdk->LoadInterstitialAd(id, CreateAdRequest(),
                          [hop, action](std::shared_ptr<ads::InterstitialAd> ad, std::optional<ads::LoadAdError> error) {
    hop([ad, error, action](AdsManager& m) {
      if (!ad || error) {
        Log::Error("interstitial ad failed to load an ad with error : " + ErrorText(error));
        if (action) action(false);
        return;
      }
      m.interstitialAd = ad;
      if (action) action(true);
    });
  });
}

bool AdsManager::IsInterstitialLoaded() { return !AdsRemoved() && interstitialAd && interstitialAd->CanShowAd(); }

bool AdsManager::CanShowInterstitialAd() { return interstitialAd != nullptr; }

void AdsManager::RestartInterstitialCooldown() { RequestInterstitialAd(nullptr); }

void AdsManager::ShowInterstitial() { ShowInterstitial(nullptr); }

void AdsManager::ShowInterstitial(CloseCallback action) {
  if (!IsInterstitialLoaded()) {
    if (action) action();
    return;
  }
  std::shared_ptr<ads::InterstitialAd> ad = interstitialAd;
  Hop hop = MainThreadHop();
  ad->Opened.Add([hop] { hop([](AdsManager& m) { m.interstitialShowing = true; }); });
  ad->Closed.Add([hop, action] {
    hop([action](AdsManager& m) {
      m.interstitialShowAsked_ = false;
      if (action) action();
      m.RequestInterstitialAd(nullptr);
      m.interstitialShowing = false;
    });
  });
  ad->FailedToShow.Add([hop](const ads::AdError& error) {
    hop([error](AdsManager& m) {
      m.interstitialShowAsked_ = false;
      Log::Error("Interstitial ad failed to open full screen content with error : " + error.ToString());
      m.RequestInterstitialAd(nullptr);
    });
  });
  interstitialShowAsked_ = true;
  ad->Show();
}

Coroutine AdsManager::ShowInterstitialRoutine(CloseCallback onCloseOrFailCallback) {
  Ref<AdsManager> self(this);
  StopAllCoroutines();
  ShowInterstitial(std::move(onCloseOrFailCallback));
  // Waits from the show request on, not only from the opened event: that event comes frames
  // later, and the loader must not go on while the ad is about to cover the screen.
  while (self && (self->interstitialShowing || self->interstitialShowAsked_)) co_await NextFrame{};
}

void AdsManager::RequestRewardedAd() { RequestRewardedAd(nullptr); }

void AdsManager::RequestRewardedAd(ResultCallback action) {
  StartFloorWalk(rewardedWalk_, &AdsManager::RequestRewardedAdWithFloor, std::move(action), false);
}

// One step of the rewarded walk. Destroying the held ad also clears its flags, since its closing
// event can no longer do so.
void AdsManager::RequestRewardedAdWithFloor(FloorType floorType, ResultCallback action) {
  std::string floorName = AdsSettings::FloorTypeName(floorType);
  Log::Info("Request Reward AD with floor " + floorName);
  std::string id = Settings().GetRewardedAdUnitId(floorType);
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
    rewardedShowAsked_ = false;
    isRewardedShowing = false;
  }
  ads::AdsSdk* sdk = Sdk();
  if (!sdk) {
    if (action) action(false);
    return;
  }
  Hop hop = MainThreadHop();
  sdk->LoadRewardedAd(id, CreateAdRequest(),
                      [hop, action, floorName](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::LoadAdError> error) {
    hop([ad, error, action, floorName](AdsManager& m) {
      Log::Info("Reward AD Requested with floor " + floorName);
      if (!ad || error) {
        Log::Error("Rewarded ad failed to load an ad with error : " + ErrorText(error));
        if (action) action(false);
        return;
      }
      m.rewardedAd = ad;
      // Before the callback: a callback that shows the ad at once must not miss its events.
      m.AttachRewardedHandlers(ad);
      if (action) action(true);
    });
  });
}

void AdsManager::AttachRewardedHandlers(const std::shared_ptr<ads::RewardedAd>& ad) {
  Hop hop = MainThreadHop();
  ad->Opened.Add([hop] { hop([](AdsManager& m) { m.isRewardedShowing = true; }); });
  ad->Closed.Add([hop] {
    hop([](AdsManager& m) {
      Log::Info("Rewarded Ad closed");
      m.isRewardedShowing = false;
      m.rewardedShowAsked_ = false;
      if (auto show = std::exchange(m.rewardedShow_, nullptr)) show->Settle(false);
      m.RequestRewardedAd(nullptr);
    });
  });
  ad->FailedToShow.Add([hop](const ads::AdError& error) {
    hop([error](AdsManager& m) {
      m.rewardedShowAsked_ = false;
      Log::Error("Rewarded ad failed to open full screen content with error : " + error.ToString());
      if (auto show = std::exchange(m.rewardedShow_, nullptr)) show->Settle(false);
      m.RequestRewardedAd(nullptr);
    });
  });
}

bool AdsManager::CanShowRewardAd() { return rewardedAd && rewardedAd->CanShowAd(); }

void AdsManager::ShowRewarded() {
  ShowRewarded([](bool) {});
}

void AdsManager::ShowRewarded(ResultCallback action) {
  if (!rewardedAd || !rewardedAd->CanShowAd()) {
    if (action) action(false);
    return;
  }
  Hop hop = MainThreadHop();
  auto show = std::make_shared<RewardedShow>();
  show->action = std::move(action);
  // A show still unsettled when another starts has lost its video.
  if (auto earlier = std::exchange(rewardedShow_, show)) earlier->Settle(false);
  rewardedShowAsked_ = true;
  rewardedAd->Show([hop, show](const ads::Reward& reward) {
    hop([show, reward](AdsManager&) {
      // One reward per show, whatever the SDK sends.
      if (show->settled) return;
      Log::Info("Rewarded ad rewarded the user. Type: " + reward.type + ", amount: " + NumberText(reward.amount) + ".");
      show->Settle(true);
    });
  });
}

void AdsManager::RequestBannerTop() { RequestBannerAd(nullptr); }

void AdsManager::RequestBannerAd() { RequestBannerAd(nullptr); }

// Once ads are removed, asking for a banner also takes down one that is still up.
void AdsManager::RequestBannerAd(ResultCallback action) {
  if (AdsRemoved()) {
    DestroyBannerTop();
    if (action) action(false);
    return;
  }
  StartFloorWalk(bannerWalk_, &AdsManager::RequestAndShowBanner, std::move(action), false);
}

// One step of the banner walk. The new view becomes bannerView before LoadAd, since both handlers
// accept an answer only from the view held there. They hold it weakly because the view owns its
// handlers, and a strong handle would form a cycle.
void AdsManager::RequestAndShowBanner(FloorType floorType, ResultCallback action) {
  Log::Info("Banner Requested");
  std::string id = Settings().GetBannerAdUnitId(floorType);
  if (bannerView) {
    isBannerShowing = false;
    bannerView->Destroy();
    bannerView.reset();
  }
  ads::AdsSdk* sdk = Sdk();
  if (!sdk) {
    if (action) action(false);
    return;
  }
  bannerView = sdk->CreateBannerView(id, ads::AdSize::Banner(), ads::AdPosition::Top);
  std::shared_ptr<ads::BannerView> view = bannerView;
  std::weak_ptr<ads::BannerView> weak = view;
  Hop hop = MainThreadHop();
  // An answer for a view that has been destroyed or replaced since must not mark the
  // current banner as showing.
  view->Loaded.Add([hop, weak, action] {
    hop([weak, action](AdsManager& m) {
      // The null test is needed as well: after DestroyBannerTop the member is null and the expired
      // weak handle also locks to null, so the comparison alone would call them equal. A dropped
      // answer does not reach action, so that walk stops here.
      if (!m.bannerView || m.bannerView != weak.lock()) return;
      Log::Info("Banner ad loaded.");
      m.isBannerShowing = true;
      if (action) action(true);
    });
  });
  view->LoadFailed.Add([hop, weak, action](const ads::LoadAdError& error) {
    hop([weak, action, error](AdsManager& m) {
      if (!m.bannerView || m.bannerView != weak.lock()) return;
      Log::Error("Banner view failed to load an ad with error : " + error.ToString());
      m.isBannerShowing = false;
      if (action) action(false);
    });
  });
  view->LoadAd(CreateAdRequest());
}

// Also ends a walk in progress: with bannerView null, the pending answer is dropped and no further
// floor is asked for.
void AdsManager::DestroyBannerTop() {
  isBannerShowing = false;
  if (bannerView) {
    bannerView->Destroy();
    bannerView.reset();
  }
}

void AdsManager::RequestNativeAd() { RequestNativeAd(nullptr); }

void AdsManager::RequestNativeAd(ResultCallback action) {
  StartFloorWalk(nativeWalk_, &AdsManager::RequestNativeAdWithFloor, std::move(action), false);
}

// One step of the native walk. Answers are matched by loader rather than by ad, because no ad
// exists until the loader delivers one.
void AdsManager::RequestNativeAdWithFloor(FloorType floorType, ResultCallback action) {
  std::string id = Settings().GetNativeAdUnitId(floorType);
  if (nativeAd) {
    isNativeShowing = false;
    isNativeAdReady = false;
    isNativeAdLoading = false;
    nativeAd->Destroy();
    nativeAd.reset();
  }
  ads::AdsSdk* sdk = Sdk();
  if (!sdk) {
    if (action) action(false);
    return;
  }
  nativeAdLoader = sdk->CreateNativeAdLoader(id);
  std::shared_ptr<ads::AdLoader> loader = nativeAdLoader;
  std::weak_ptr<ads::AdLoader> weak = loader;
  Hop hop = MainThreadHop();
  // Answers of a replaced loader are dropped: only the last request's ad is kept.
  loader->NativeAdLoaded.Add([hop, weak, action](const std::shared_ptr<ads::NativeAd>& ad) {
    hop([weak, action, ad](AdsManager& m) {
      // As with the banner, both sides could be null, hence the separate null test.
      if (!m.nativeAdLoader || m.nativeAdLoader != weak.lock()) return;
      Log::Info("Native ad loaded.");
      m.nativeAd = ad;
      m.isNativeAdReady = true;
      m.isNativeAdLoading = false;
      if (action) action(true);
    });
  });
  loader->LoadFailed.Add([hop, weak, action](const ads::LoadAdError& error) {
    hop([weak, action, error](AdsManager& m) {
      if (!m.nativeAdLoader || m.nativeAdLoader != weak.lock()) return;
      Log::Info("Native ad failed to load: " + error.message);
      m.nativeAd.reset();
      // The flags are cleared before action runs. A miss makes action ask for the next floor,
      // which sets isNativeAdLoading again; clearing it afterwards would hide that new request.
      m.isNativeAdLoading = false;
      m.isNativeShowing = false;
      m.isNativeAdReady = false;
      if (action) action(false);
    });
  });
  loader->LoadAd(CreateAdRequest());
  isNativeAdLoading = true;
  Log::Info("Requesting native ad");
}

// The loader is kept, so an answer still on its way is accepted and makes a native ad ready again.
void AdsManager::DestroyNativeAd() {
  if (nativeAd) {
    nativeAd->Destroy();
    nativeAd.reset();
  }
  isNativeAdLoading = false;
  isNativeShowing = false;
  isNativeAdReady = false;
}

// Needs both, because nativeAd is a public member that a screen may reset without touching the
// flag.
bool AdsManager::IsNativeAdReady() { return isNativeAdReady && nativeAd; }

bool AdsManager::IsNativeAdLoading() { return isNativeAdLoading; }

void AdsManager::RequestAppOpenAd() { RequestAppOpenAd(nullptr); }

void AdsManager::RequestAppOpenAd(ResultCallback action) {
  if (AdsRemoved()) {
    if (action) action(false);
    return;
  }
  StartFloorWalk(appOpenWalk_, &AdsManager::RequestAppOpenWithFloor, std::move(action), false);
}

void AdsManager::RequestAppOpenWithFloor(FloorType floor, ResultCallback action) {
  std::string id = Settings().GetAppOpenAdUnitId(floor);
  ads::AdsSdk* sdk = Sdk();
  if (!sdk) {
    if (action) action(false);
    return;
  }
  Hop hop = MainThreadHop();
  sdk->LoadAppOpenAd(id, ads::ScreenOrientation::LandscapeLeft, CreateAdRequest(),
                     [hop, action](std::shared_ptr<ads::AppOpenAd> ad, std::optional<ads::LoadAdError> error) {
    hop([ad, error, action](AdsManager& m) {
      if (!ad || error) {
        Log::Error("app open ad failed to load an ad with error : " + ErrorText(error));
        if (action) action(false);
        return;
      }
      Log::Info("App Open ad loaded. Please background the app and return.");
      m.appOpenAd = ad;
      if (action) action(true);
    });
  });
}

void AdsManager::ShowAppOpenAdIfAvailable() { StartCoroutine(ShowAppOpenAdIfAvailableEnumerator()); }

void AdsManager::ShowAppOpenAdConditionally() {
  Log::Info("showingOpenAd");
  StartCoroutine(ShowAppOpenAdIfAvailableEnumerator());
}

Coroutine AdsManager::ShowAppOpenAdIfAvailableEnumerator() {
  co_await WaitForFixedUpdate{};
  if (AdsRemoved()) co_return;
  bool loadScreen = engine().scenes().activeSceneName() == "LoadScreen";
  if (interstitialShowing || isBannerShowing || isNativeShowing || isRewardedShowing || loadScreen) {
    Log::Info(std::string("Not showing App Open.") + TrueFalse(interstitialShowing) + TrueFalse(isBannerShowing) +
              TrueFalse(isNativeShowing) + TrueFalse(isRewardedShowing) + TrueFalse(loadScreen));
    co_return;
  }
  if (isShowingAppOpenAd) co_return;
  if (!appOpenAd) co_return;
  std::shared_ptr<ads::AppOpenAd> ad = appOpenAd;
  // The ad keeps its handlers; a weak handle avoids a cycle through them.
  std::weak_ptr<ads::AppOpenAd> weak = ad;
  Hop hop = MainThreadHop();
  ad->Closed.Add([hop, weak] {
    hop([weak](AdsManager& m) {
      Log::Info("App Open ad dismissed.");
      m.isShowingAppOpenAd = false;
      m.RequestAppOpenAd(nullptr);
      m.MainThreadHop()([weak](AdsManager& later) { later.AppOpenAdEnded(weak); });
    });
  });
  ad->FailedToShow.Add([hop, weak](const ads::AdError& error) {
    hop([weak, error](AdsManager& m) {
      Log::Info("App Open ad failed to present with error: " + error.message);
      m.isShowingAppOpenAd = false;
      m.RequestAppOpenAd(nullptr);
      m.MainThreadHop()([weak](AdsManager& later) { later.AppOpenAdEnded(weak); });
    });
  });
  ad->Opened.Add([hop] {
    hop([](AdsManager& m) {
      Log::Info("App Open ad opened.");
      m.isShowingAppOpenAd = true;
    });
  });
  if (ad->CanShowAd()) {
    // Marked before the opened event arrives, so that the check run of the focus event,
    // a frame after the resume's, does not show the same ad a second time.
    isShowingAppOpenAd = true;
    ad->Show();
  }
}

// If nothing owns the ad any more, there is nothing left to destroy. If ad A was shown and B has
// been loaded since, A is destroyed and B stays held.
void AdsManager::AppOpenAdEnded(const std::weak_ptr<ads::AppOpenAd>& ended) {
  std::shared_ptr<ads::AppOpenAd> shown = ended.lock();
  if (!shown) return;
  // Only the ad that was shown: a newer one may have arrived in the meantime.
  shown->Destroy();
  if (appOpenAd == shown) appOpenAd.reset();
}

// The test for an error uses nothing of the manager, so it can run on whatever thread the SDK
// calls from; only a failure takes the hop.
void AdsManager::OpenAdInspector() {
  ads::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  Hop hop = MainThreadHop();
  sdk->OpenAdInspector([hop](std::optional<ads::AdError> error) {
    if (!error) return;
    hop([](AdsManager&) { Log::Error("Error opening ad inspector"); });
  });
}

void AdsManager::OnApplicationPause(bool paused) {
  Log::Info("On application paused");
  if (!paused) {
    Log::Info("application is being resumed");
    StartCoroutine(ShowAppOpenAdIfAvailableEnumerator());
  }
}

// Gaining focus goes through a hop before the check starts, while OnApplicationPause starts its
// own directly. When a return to the game brings both events, the resume's check therefore goes
// first.
void AdsManager::OnApplicationFocus(bool focus) {
  Log::Info("On application focus");
  if (focus) MainThreadHop()([](AdsManager& m) { m.StartCoroutine(m.ShowAppOpenAdIfAvailableEnumerator()); });
}

// Loads directly rather than through Settings, so a missing asset gives "" without a warning and
// without using up the single one.
std::string AdsManager::AdSettingsJson() {
  if (!adsSettings) adsSettings = engine().resources().Load<AdsSettings>(kSettingsPath);
  return adsSettings ? adsSettings->ToJson() : "";
}

// Asks the engine rather than Sdk, which avoids the missing-SDK warning. dynamic_cast of a null
// pointer gives null, so having no SDK and having a different one both end in "".
std::string AdsManager::AdNetworkConfigJson() {
  auto* network = dynamic_cast<ads::TestAdNetwork*>(engine().Service<ads::AdsSdk>());
  return network ? network->ConfigJson() : "";
}

void AdsManager::LogAdConfiguration() {
  Log::Info("Ad settings: " + AdSettingsJson());
  Log::Info("Ad network: " + AdNetworkConfigJson());
}

}  // namespace pl
