#include <gtest/gtest.h>

#include <functional>

#include "AdsFixture.h"
#include "platform/audio/AudioSystem.h"

namespace pl::testing {
namespace {

using FullScreenAdsTest = AdsFixture;


// The logged count is the number of floors still to try: 3, 2, 1. Two floors without an ad give
// two "Repet" lines, the third one fills, and the callback gets a single true.
TEST_F(FullScreenAdsTest, InterstitialWaterfallSucceedsOnTheThirdFloor) {
  UseFloors({"high", "medium", "low"});
  network.SetFill("f0-interstitial", false);
  network.SetFill("f1-interstitial", false);
  std::vector<bool> results;
  Ads().RequestInterstitialAd([&](bool ok) { results.push_back(ok); });
  Step(5);
  EXPECT_EQ(Lines({"Request interstitial", "Requested Interstitial"}),
            (std::vector<std::string>{" Request interstitial ad until found count: 3", "Requested Interstitial: False->Repet",
                                      " Request interstitial ad until found count: 2", "Requested Interstitial: False->Repet",
                                      " Request interstitial ad until found count: 1", "Requested Interstitial: Success"}));
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "interstitial ad failed to load an ad with error : Code: 3, Domain: pitlane.ads, Message: No fill."));
  EXPECT_TRUE(Ads().IsInterstitialLoaded());
}

TEST_F(FullScreenAdsTest, InterstitialWaterfallThatRunsOutReportsFalseOnce) {
  UseFloors({"high", "medium", "low"});
  // Switching off "default" leaves all three units without an ad, though none of them is named.
  network.SetFill("default", false);
  std::vector<bool> results;
  Ads().RequestInterstitialAd([&](bool ok) { results.push_back(ok); });
  Step(6);
  auto lines = Lines({"Request interstitial", "Requested Interstitial"});
  // Each of the three floors logs its count and its failed result, and the walk ends with a count
  // of 0: 3 x 2 + 1 = 7 lines.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.back(), " Request interstitial ad until found count: 0");
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(Ads().CanShowInterstitialAd());
}

// Every format walks high -> medium -> low -> automatic, one floor further per failed load.
TEST_F(FullScreenAdsTest, EveryFormatWalksTheFloorsInOrder) {
  UseFloors({"automatic", "low", "high", "medium"});  // array order f0..f3; waterfall f2, f3, f1, f0
  struct Row {
    const char* format;
    std::function<void(AdsManager&, AdsManager::ResultCallback)> request;
    // The beginning of the error line that one failed load of this format logs.
    const char* failureLine;
  } rows[] = {
      {"interstitial", [](AdsManager& m, auto cb) { m.RequestInterstitialAd(cb); }, "interstitial ad failed to load"},
      {"rewarded", [](AdsManager& m, auto cb) { m.RequestRewardedAd(cb); }, "Rewarded ad failed to load"},
      {"banner", [](AdsManager& m, auto cb) { m.RequestBannerAd(cb); }, "Banner view failed to load"},
      {"native", [](AdsManager& m, auto cb) { m.RequestNativeAd(cb); }, "Native ad failed to load"},
      {"app-open", [](AdsManager& m, auto cb) { m.RequestAppOpenAd(cb); }, "app open ad failed to load"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    std::string format = row.format;
    // Only the last floor of the waterfall (f0, automatic) fills.
    for (const char* f : {"f1-", "f2-", "f3-"}) network.SetFill(f + format, false);
    // Cleared for each format, because the failure count below must cover this walk alone.
    log.Clear();
    std::vector<bool> results;
    row.request(Ads(), [&](bool ok) { results.push_back(ok); });
    Step(6);
    EXPECT_EQ(results, std::vector<bool>{true});
    // The loads of f2, f3 and f1 fail in that order before f0 fills, which makes three error
    // lines.
    EXPECT_EQ(Lines({row.failureLine}).size(), 3u);
  }
  EXPECT_EQ(network.VisibleBanners().at(0).adUnitId, "f0-banner");
}

TEST_F(FullScreenAdsTest, EmptyFloorListReportsFalseAtOnceForEveryFormat) {
  // The fixture's settings have options for iOS and Android but none for linux, so there is no
  // floor to try.
  ASSERT_TRUE(engine.app().SetPlatform("linux"));
  std::vector<bool> results;
  auto cb = [&](bool ok) { results.push_back(ok); };
  Ads().RequestInterstitialAd(cb);
  Ads().RequestRewardedAd(cb);
  Ads().RequestBannerAd(cb);
  Ads().RequestNativeAd(cb);
  Ads().RequestAppOpenAd(cb);
  EXPECT_EQ(results, std::vector<bool>(5, false)) << "called at once, before any frame";
  EXPECT_TRUE(log.Contains(" Request interstitial ad until found count: 0"));
  // Further frames must not bring a second answer, so the count of results stays at five.
  Step(3);
  EXPECT_EQ(results.size(), 5u);
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << "no load was made: " << line.text;
}

// The held ad is given up before its replacement has loaded. Until the second floor fills, there
// is no interstitial to show.
TEST_F(FullScreenAdsTest, ARequestDestroysTheHeldInterstitialFirst) {
  Ads().RequestInterstitialAd();
  Step(2);
  ASSERT_TRUE(Ads().IsInterstitialLoaded());
  network.SetFill("f0-interstitial", false);
  Ads().RequestInterstitialAd();
  EXPECT_FALSE(Ads().IsInterstitialLoaded());
  EXPECT_FALSE(Ads().CanShowInterstitialAd());
  // This step brings the failure of f0 and starts f1; the next one delivers the ad of f1.
  Step();
  EXPECT_FALSE(Ads().CanShowInterstitialAd()) << "still loading after the first floor failed";
  Step();
  EXPECT_TRUE(Ads().IsInterstitialLoaded());
}

TEST_F(FullScreenAdsTest, ShowInterstitialCallsBackAtOnceWithoutAnAdAndOnCloseWithOne) {
  int closes = 0;
  Ads().ShowInterstitial([&] { ++closes; });
  EXPECT_EQ(closes, 1);

  HoldFullScreenAds();
  Ads().RequestInterstitialAd();
  Step(2);
  Ads().ShowInterstitial([&] { ++closes; });
  Step();
  EXPECT_TRUE(Ads().IsInterstitialShowing());
  EXPECT_EQ(closes, 1);
  log.Clear();
  CloseShownAd();
  Step();
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(Ads().IsInterstitialShowing());
  EXPECT_TRUE(log.Contains(" Request interstitial ad until found count: 4")) << "a new chain starts on close";
  Step();
  EXPECT_TRUE(Ads().IsInterstitialLoaded());
}

TEST_F(FullScreenAdsTest, InterstitialFailingToShowRequestsAgainWithoutCallingBack) {
  Ads().RequestInterstitialAd();
  Step(2);
  network.SetShowFails("f0-interstitial", true);
  int closes = 0;
  Ads().ShowInterstitial([&] { ++closes; });
  Step(3);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Interstitial ad failed to open full screen content with error : "
                                            "Code: 13, Domain: pitlane.ads, Message: The test ad network is set to fail this show."));
  EXPECT_FALSE(Ads().IsInterstitialShowing());
  EXPECT_EQ(Count(" Request interstitial ad until found count: 4"), 2);
}

// Awaits the manager's routine from a coroutine of its own. The callback count and the done flag
// are separate, so a test can check both that the ad's closing was reported and that the routine
// came to its end.
class RoutineRunner : public Behaviour {
  PL_BEHAVIOUR(RoutineRunner)
 public:
  Coroutine Run() {
    co_await AdsManager::Instance()->ShowInterstitialRoutine([this] { ++closes; });
    done = true;
  }
  bool done = false;
  int closes = 0;
};

TEST_F(FullScreenAdsTest, InterstitialRoutineRunsUntilTheAdHasClosed) {
  HoldFullScreenAds();
  Ads().RequestInterstitialAd();
  Step(2);
  Ads().ShowAppOpenAdIfAvailable();  // a pending check routine of the manager
  auto* runner = engine.CreateObject("Runner")->AddComponent<RoutineRunner>();
  // The body runs at once up to its first real wait, so done would already be true here if the
  // routine had nothing to wait for.
  runner->StartCoroutine(runner->Run());
  EXPECT_FALSE(runner->done) << "the opened event has not reached the manager yet, but the ad is on its way";
  Step(3);
  EXPECT_FALSE(runner->done);
  CloseShownAd();
  Step(2);
  EXPECT_TRUE(runner->done);
  EXPECT_EQ(runner->closes, 1);
  EXPECT_FALSE(log.Contains("Not showing App Open.")) << "the pending check was stopped";

  // Nothing loaded: the callback runs at once and the routine ends at once.
  network.SetFill("default", false);
  // The request gives up any interstitial still held, and with no floor filling nothing takes its
  // place. Six steps let the walk over the four floors run out.
  Ads().RequestInterstitialAd();
  Step(6);
  runner->done = false;
  runner->StartCoroutine(runner->Run());
  // No step is needed: without an ad the routine has no wait, so the runner finishes inside
  // StartCoroutine.
  EXPECT_TRUE(runner->done);
  EXPECT_EQ(runner->closes, 2);
}

TEST_F(FullScreenAdsTest, PreloadPassLeavesAnInterstitialThatIsBeingShown) {
  HoldFullScreenAds();
  Ads().PreloadAdRequests();
  Step(2);
  int closes = 0;
  Ads().ShowInterstitial([&] { ++closes; });
  // No step lies between the show and this pass, so the opened event has not arrived yet. The pass
  // must still treat the interstitial as in use and not request a new one.
  Ads().PreloadAdRequests();
  Step();
  CloseShownAd();
  Step();
  EXPECT_EQ(closes, 1) << "destroying the shown ad would have lost its closing event";
}

// Rewarded requests name the floor where interstitial ones give a count. The "Requested" line also
// appears for the floor that fails, so it is no sign of a loaded ad.
TEST_F(FullScreenAdsTest, RewardedFloorLogLines) {
  UseFloors({"high", "low"});
  network.SetFill("f0-rewarded", false);
  Ads().RequestRewardedAd();
  Step(3);
  EXPECT_EQ(Lines({"Reward AD", "Rewarded ad failed"}),
            (std::vector<std::string>{"Request Reward AD with floor high", "Reward AD Requested with floor high",
                                      "Rewarded ad failed to load an ad with error : Code: 3, Domain: pitlane.ads, Message: No fill.",
                                      "Request Reward AD with floor low", "Reward AD Requested with floor low"}));
  EXPECT_TRUE(Ads().CanShowRewardAd());
}

TEST_F(FullScreenAdsTest, ShowRewardedWithoutAnAdCallsBackFalseAtOnce) {
  std::vector<bool> results;
  Ads().ShowRewarded([&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(FullScreenAdsTest, ShowRewardedCallsBackOnceTrueWhenTheRewardIsEarnedFalseWhenClosedEarly) {
  struct Row {
    bool watched;
    std::vector<bool> results;
  } rows[] = {{true, {true}}, {false, {false}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.watched ? "watched" : "closed early");
    auto config = network.Config();
    config.EditUnit("f0-rewarded").rewardWatched = row.watched;
    config.EditUnit("f0-rewarded").reward = {"gems", 2.5};
    network.SetConfig(config);
    HoldFullScreenAds();
    Ads().RequestRewardedAd();
    Step(2);
    ASSERT_TRUE(Ads().CanShowRewardAd());
    log.Clear();
    std::vector<bool> results;
    Ads().ShowRewarded([&](bool ok) { results.push_back(ok); });
    Step();
    EXPECT_TRUE(Ads().IsRewardedShowing());
    EXPECT_TRUE(results.empty()) << "nothing before the video ends";
    CloseShownAd();
    Step(4);
    EXPECT_EQ(results, row.results);
    EXPECT_EQ(log.Contains("Rewarded ad rewarded the user. Type: gems, amount: 2.5."), row.watched);
    EXPECT_TRUE(log.Contains("Rewarded Ad closed"));
    EXPECT_FALSE(Ads().IsRewardedShowing());
    EXPECT_TRUE(log.Contains("Request Reward AD with floor high")) << "requested again on close";
    EXPECT_TRUE(Ads().CanShowRewardAd());
  }
}

TEST_F(FullScreenAdsTest, RewardedFailingToShowCallsBackFalseAndRequestsAgain) {
  Ads().RequestRewardedAd();
  Step(2);
  network.SetShowFails("f0-rewarded", true);
  std::vector<bool> results;
  Ads().ShowRewarded([&](bool ok) { results.push_back(ok); });
  Step(3);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Rewarded ad failed to open full screen content with error : "
                                            "Code: 13, Domain: pitlane.ads, Message: The test ad network is set to fail this show."));
  EXPECT_EQ(Count("Request Reward AD with floor high"), 2);
}

// Each case must go from uncovered to covered and back. The check after loading shows that a
// loaded ad leaves the sound alone until it is shown.
TEST_F(FullScreenAdsTest, AFullScreenAdSilencesTheGameUntilItCloses) {
  AudioOptions noMixing;
  // The test reads nothing but the covered flag, so no sound has to be mixed.
  noMixing.enabled = false;
  AudioSystem& audio = AudioSystem::Install(engine, noMixing);
  HoldFullScreenAds();
  struct Case {
    const char* format;
    std::function<void()> load, show;
  } cases[] = {
      {"interstitial", [&] { Ads().RequestInterstitialAd(); }, [&] { Ads().ShowInterstitial(); }},
      {"rewarded", [&] { Ads().RequestRewardedAd(); }, [&] { Ads().ShowRewarded(); }},
  };
  for (const Case& c : cases) {
    c.load();
    Step(2);
    EXPECT_FALSE(audio.covered()) << c.format;
    c.show();
    Step(2);
    EXPECT_TRUE(audio.covered()) << c.format;
    // The ad stays open until this call, so the covered state above was seen during the show and
    // must end with it.
    CloseShownAd();
    Step(2);
    EXPECT_FALSE(audio.covered()) << c.format;
  }
}

}  // namespace
}  // namespace pl::testing
