/*
 * Tests how the ads manager comes into being, starts the ad SDK and keeps ads preloaded, using the
 * test SDKs of the fixture. The tests advance frames with Step or time with StepSeconds, then
 * judge the outcome from the captured log, the manager's state and the stored values. Count
 * compares whole lines, so the leading space in " Preload Ad Requests..." is part of the match.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"

namespace pl::testing {
namespace {

using AdsManagerStartupTest = AdsFixture;

TEST_F(AdsManagerStartupTest, InstanceMakesOnePersistentManager) {
  AdsManager* first = AdsManager::Instance();
  EXPECT_EQ(AdsManager::Instance(), first);
  ASSERT_EQ(engine.FindObjectsOfType<AdsManager>().size(), 1u);
  EXPECT_EQ(first->gameObject()->name, "AdsManager");

  // A scene that carries its own manager, loaded while the first lives.
  engine.scenes().Register("WithManager", [](Engine& e) { e.CreateObject("AdsManager")->AddComponent<AdsManager>(); });
  LoadNow("WithManager");
  // After this step the scene's duplicate is gone, and the first manager is still the one Instance
  // returns.
  Step();
  auto managers = engine.FindObjectsOfType<AdsManager>();
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0], first);
  EXPECT_EQ(AdsManager::Instance(), first);
}

// A manager placed by a scene is adopted instead of a second one being created, and its object
// ends up persistent like a created one.
TEST_F(AdsManagerStartupTest, InstanceTakesAManagerAlreadyInTheScene) {
  engine.scenes().Register("WithManager", [](Engine& e) { e.CreateObject("Ads")->AddComponent<AdsManager>(); });
  LoadNow("WithManager");
  AdsManager* inScene = engine.FindObjectOfType<AdsManager>();
  ASSERT_TRUE(inScene);
  EXPECT_EQ(AdsManager::Instance(), inScene);
  EXPECT_TRUE(inScene->gameObject()->persistent());
}

TEST_F(AdsManagerStartupTest, InitAdsSdkConfiguresTheSdkAndLogsTheAdapters) {
  auto config = network.Config();
  config.adapters = {{"Alpha", {ads::AdapterState::Ready, "", 0}},
                     {"Beta", {ads::AdapterState::NotReady, "", 0}},
                     {"Gamma", {static_cast<ads::AdapterState>(7), "", 0}}};
  // Gamma carries a state value that is neither of the two named above, and the expected lines
  // below hold no entry for it.
  network.SetConfig(config);

  Ads().InitAdsSdk();
  EXPECT_TRUE(network.IosAppPauseOnFullScreenAd());
  ads::RequestConfiguration requestConfig = network.GetRequestConfiguration();
  EXPECT_EQ(requestConfig.sameAppKeyEnabled, std::optional<bool>(true));
  EXPECT_FALSE(requestConfig.tagForUnderAgeOfConsent.has_value()) << "nothing but the same-app key";
  EXPECT_FALSE(log.Contains("AdMob Initialization complete.")) << "completion is handled at a later frame";

  Step();
  EXPECT_EQ(Lines({"Init admob", "AdMob", "Adapter"}),
            (std::vector<std::string>{"Init admob", "AdMob Initialization complete.", "Adapter: Alpha is initialized.",
                                      "Adapter: Beta not ready."}));
  // The schedule starts later than the completion line: no pass after the first step, one after
  // the second.
  EXPECT_EQ(Count(" Preload Ad Requests..."), 0);
  Step();
  EXPECT_EQ(Count(" Preload Ad Requests..."), 1) << "the first pass runs once the scheduling action has run";
}

// One initialisation gives a pass at the start and another every 60 seconds: still 1 after 59 more
// seconds, 2 after 60.5. A second call adds a schedule instead of replacing the first, so 120
// seconds bring 2 x 2 = 4 further passes.
TEST_F(AdsManagerStartupTest, EachInitialisationStartsItsOwnSixtySecondSchedule) {
  Ads().InitAdsSdk();
  Step(3);
  ASSERT_EQ(Count(" Preload Ad Requests..."), 1);
  StepSeconds(59.0f);
  EXPECT_EQ(Count(" Preload Ad Requests..."), 1);
  StepSeconds(1.5f);
  EXPECT_EQ(Count(" Preload Ad Requests..."), 2);

  Ads().InitAdsSdk();
  Step(3);
  EXPECT_EQ(Ads().PreloadSchedules(), 2);
  // Taken as a baseline so that the passes logged up to here do not count.
  int before = Count(" Preload Ad Requests...");
  StepSeconds(120.0f);
  EXPECT_EQ(Count(" Preload Ad Requests...") - before, 4) << "two schedules, two passes each per minute";
}

// The schedule does not depend on the manager's own coroutines: after they are all stopped, the
// pass at the start and the one a minute later still make 2.
TEST_F(AdsManagerStartupTest, ScheduleSurvivesTheInterstitialRoutineStoppingTheManagersRoutines) {
  Ads().InitAdsSdk();
  Step(3);
  Ads().StopAllCoroutines();
  StepSeconds(61.0f);
  EXPECT_EQ(Count(" Preload Ad Requests..."), 2);
}

TEST_F(AdsManagerStartupTest, PreloadPassLoadsTheSettingsAndFillsEveryFormatButTheBanner) {
  // The settings are loaded on demand: empty on a new manager, present once the first pass has
  // run.
  EXPECT_FALSE(Ads().adsSettings);
  Ads().PreloadAdRequests();
  EXPECT_TRUE(Ads().adsSettings);
  EXPECT_EQ(Lines({" Preload", " Request interstitial preloadfunction"}),
            (std::vector<std::string>{" Preload Ad Requests...", " Request interstitial preloadfunction"}));
  Step(2);
  EXPECT_TRUE(Ads().IsNativeAdReady());
  EXPECT_TRUE(Ads().IsInterstitialLoaded());
  EXPECT_TRUE(Ads().CanShowRewardAd());
  EXPECT_TRUE(Ads().HasAppOpenAd());
  EXPECT_TRUE(network.VisibleBanners().empty());

  // Ready formats are not requested again; the app-open ad always is.
  log.Clear();
  Ads().PreloadAdRequests();
  EXPECT_FALSE(log.Contains(" Request interstitial preloadfunction"));
  EXPECT_FALSE(log.Contains("Requesting native ad"));
  EXPECT_FALSE(log.Contains("Request Reward AD with floor high"));
  Step(2);
  EXPECT_TRUE(log.Contains("App Open ad loaded. Please background the app and return."));
}

// The choice is stored as 0 or 1 under "userConsent". UserConsentWasSet answers true for a stored
// 1; after a refusal the key exists but the answer stays false.
TEST_F(AdsManagerStartupTest, UserConsentFlag) {
  EXPECT_FALSE(Ads().UserConsentWasSet());
  Ads().SetUserConsent(false);
  EXPECT_FALSE(Ads().UserConsentWasSet());
  EXPECT_EQ(store.GetInt("userConsent"), 0);
  EXPECT_TRUE(store.HasKey("userConsent"));
  Ads().SetUserConsent(true);
  EXPECT_TRUE(Ads().UserConsentWasSet());
  EXPECT_EQ(store.GetInt("userConsent"), 1);
}

// Two requests and one initialisation run with no SDK service. Each request answers false once,
// and the three calls together log a single warning.
TEST_F(AdsManagerStartupTest, WithoutAnSdkRequestsReportNotLoaded) {
  engine.SetService<ads::AdsSdk>(nullptr);
  std::vector<bool> results;
  Ads().RequestRewardedAd([&](bool ok) { results.push_back(ok); });
  Ads().RequestBannerAd([&](bool ok) { results.push_back(ok); });
  Ads().InitAdsSdk();
  Step(3);
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  int warnings = 0;
  for (const auto& line : log.Lines()) warnings += line.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 1);
}

// Drives the manager through operation names instead of C++ calls. Finding "f2-rewarded" in the
// settings text shows that the fixture's third floor is included.
TEST_F(AdsManagerStartupTest, AutomationReadsTheSettingsAndCallsOperations) {
  GameObject* go = Ads().gameObject();
  OpValue value;
  ASSERT_TRUE(engine.CallOperation(go, "AdSettingsJson", std::nullopt, &value));
  EXPECT_NE(std::get<std::string>(value).find("f2-rewarded"), std::string::npos);
  // This change must appear in the configuration read next. It concerns the banner alone, so the
  // rewarded ad further down can still load.
  network.SetFill("f1-banner", false);
  ASSERT_TRUE(engine.CallOperation(go, "AdNetworkConfigJson", std::nullopt, &value));
  EXPECT_NE(std::get<std::string>(value).find("f1-banner"), std::string::npos);
  ASSERT_TRUE(engine.CallOperation(go, "LogAdConfiguration", std::nullopt));
  EXPECT_EQ(Lines({"Ad settings: {", "Ad network: {"}).size(), 2u);
  ASSERT_TRUE(engine.CallOperation(go, "InitAdmob", std::nullopt));
  // The reward check needs the initialisation, its preload pass and the rewarded load to be
  // finished.
  Step(4);
  ASSERT_TRUE(engine.CallOperation(go, "CanShowRewardAd", std::nullopt, &value));
  EXPECT_EQ(value, OpValue(true));
  ASSERT_TRUE(engine.CallOperation(go, "ShowRewarded", std::nullopt));
  Step(2);
  EXPECT_TRUE(log.Contains("Rewarded ad rewarded the user. Type: coins, amount: 1."));
}

}  // namespace
}  // namespace pl::testing
