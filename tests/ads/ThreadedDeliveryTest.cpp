#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AdsFixture.h"
#include "ads/ConsentManager.h"

namespace pl::testing {
namespace {

using namespace std::chrono_literals;

// The SDKs answer on their worker threads; the game must see every answer on the main thread.
class ThreadedDeliveryTest : public AdsFixture {
 protected:
  ThreadedDeliveryTest() {
    // With immediate mode off, answers come from workers; delays of a few milliseconds keep the
    // tests short.
    network.SetImmediate(false);
    network.SetLatency(2);
    network.SetDisplayTime(5);
    auto config = consent.Config();
    config.latencyMs = 2;
    config.displayMs = 5;
    config.statusOnUpdate = ads::ConsentStatus::Required;
    consent.SetConfig(config);
    consent.SetImmediate(false);
  }

  // Steps frames, letting the workers run in between, until done() or 5 s of real time.
  bool StepUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // The condition is tested before the clock, so one that already holds costs no frame. The
    // limit is in real time because the workers do not follow the game's frames.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
      Step();
    }
    return true;
  }

  // A callback that notes the thread it runs on.
  AdsManager::ResultCallback Note(std::vector<bool>& results) {
    // results is captured by reference, so the caller's vector must outlive the request.
    return [this, &results](bool ok) {
      results.push_back(ok);
      threads.push_back(std::this_thread::get_id());
    };
  }

  // One entry for each callback that ran, in order, added by Note and by the interstitial's close
  // handler.
  std::vector<std::thread::id> threads;
};

TEST_F(ThreadedDeliveryTest, EveryCallbackRunsOnTheMainThread) {
  const auto main = std::this_thread::get_id();
  Ads().InitAdsSdk();
  ASSERT_TRUE(StepUntil([&] {
    return Ads().CanShowRewardAd() && Ads().IsInterstitialLoaded() && Ads().IsNativeAdReady() && Ads().HasAppOpenAd();
  }));

  // An answer waits in the queue until a frame picks it up.
  std::vector<bool> native;
  Ads().RequestNativeAd(Note(native));
  // The worker is done here but no frame has run since the request, so the empty vector shows that
  // the answer is still queued.
  ASSERT_TRUE(network.WaitIdle(5s));
  EXPECT_TRUE(native.empty());
  ASSERT_TRUE(StepUntil([&] { return !native.empty(); }));

  std::vector<bool> rewarded;
  Ads().ShowRewarded(Note(rewarded));
  // Also waits for the close and for the next rewarded ad, so that this show is fully over before
  // the interstitial starts.
  ASSERT_TRUE(StepUntil([&] { return !rewarded.empty() && log.Contains("Rewarded Ad closed") && Ads().CanShowRewardAd(); }));

  int closes = 0;
  Ads().ShowInterstitial([&] {
    ++closes;
    threads.push_back(std::this_thread::get_id());
  });
  ASSERT_TRUE(StepUntil([&] { return closes == 1 && Ads().IsInterstitialLoaded(); }));

  std::vector<bool> banner;
  Ads().RequestBannerAd(Note(banner));
  ASSERT_TRUE(StepUntil([&] { return !banner.empty(); }));

  // Comes last because the waits above need ads to fill; from here the app open request must
  // answer false.
  network.SetFill("default", false);
  std::vector<bool> failed;
  Ads().RequestAppOpenAd(Note(failed));
  ASSERT_TRUE(StepUntil([&] { return !failed.empty(); }));

  EXPECT_EQ(native, std::vector<bool>{true});
  EXPECT_EQ(rewarded, std::vector<bool>{true});
  EXPECT_EQ(banner, std::vector<bool>{true});
  EXPECT_EQ(failed, std::vector<bool>{false});
  // Five callbacks: native, rewarded, interstitial close, banner and the failed app open request.
  ASSERT_EQ(threads.size(), 5u);
  for (auto id : threads) EXPECT_EQ(id, main);
  EXPECT_TRUE(Ads().IsBannerShowing());
  // The log holds four failure lines, yet the caller got a single answer.
  EXPECT_EQ(Lines({"app open ad failed to load"}).size(), 4u);
}

TEST_F(ThreadedDeliveryTest, ConsentFlowRunsToAFreshFormAcrossThreads) {
  auto* ump = engine.CreateObject("Ump")->AddComponent<ConsentManager>();
  ASSERT_TRUE(StepUntil([&] { return consent.GetConsentStatus() == ads::ConsentStatus::Obtained; }));
  // The status can change while a worker is still busy with the next form. Once the workers are
  // idle, the two frames hand over what they left in the queue.
  ASSERT_TRUE(consent.WaitIdle(5s));
  Step(2);
  EXPECT_TRUE(ump->ConsentFormHeld());
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(ThreadedDeliveryTest, AnswersAfterTheManagerIsGoneAreDropped) {
  // The answers must come after the manager is gone: with the fixture's 2 ms a busy machine can
  // queue them before the frame that destroys it, and that frame rightly delivers them.
  network.SetLatency(100);
  Ads().InitAdsSdk();
  Ads().RequestRewardedAd();
  engine.Destroy(Ads().gameObject());
  Step();
  ASSERT_TRUE(network.WaitIdle(5s));
  Step(3);
  EXPECT_FALSE(log.Contains("AdMob Initialization complete."));
  EXPECT_FALSE(log.Contains("Reward AD Requested with floor high"));
}

}  // namespace
}  // namespace pl::testing
