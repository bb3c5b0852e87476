/*
 * Checks the ad network's timing and threads: with a latency set, answers come later on a worker
 * thread, and in immediate mode they come on the caller's thread. Tests start an operation, wait
 * until the network is idle, and only then read what the callbacks wrote. Destroying a view or the
 * whole network must drop answers that are still pending.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "AdEventRecorder.h"
#include "platform/ads_sdk/TestAdNetwork.h"

namespace pl::ads {
namespace {

using namespace std::chrono_literals;
using testing::AdEventRecorder;
using testing::LoadFullScreen;
using testing::LoadResult;
using testing::ShowFullScreen;
using Clock = std::chrono::steady_clock;

// An upper limit for waits, not an expected duration: a wait returns as soon as its condition
// holds.
constexpr auto kWait = 5s;

TEST(ThreadedNetworkTest, AnswersOnTheWorkerAfterTheLatency) {
  // Declared before the network, so it is destroyed after it and outlives the network's callbacks.
  AdEventRecorder recorder;
  TestAdNetwork network;
  network.SetLatency(60);
  network.SetDisplayTime(40);

  // The load returns before there is an answer, so the result sits in shared storage that the
  // callback can fill later.
  auto result = std::make_shared<LoadResult>();
  auto start = Clock::now();
  LoadFullScreen(network, AdFormat::Rewarded, "unit-a", result, &recorder);
  EXPECT_TRUE(recorder.Events().empty()) << "a threaded load never answers inside the call";
  ASSERT_TRUE(network.WaitIdle(kWait));
  EXPECT_GE(Clock::now() - start, 60ms);
  ASSERT_TRUE(result->ad);

  recorder.Watch(*result->ad);
  start = Clock::now();
  ShowFullScreen(*result->ad, recorder);
  ASSERT_TRUE(network.WaitIdle(kWait));
  // The two settings add up: 60 ms of latency and 40 ms of display give at least 100 ms.
  EXPECT_GE(Clock::now() - start, 100ms) << "latency, then the display time";
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"loaded", "opened", "impression",
                                                         "reward:coins:1", "closed"}));
  for (auto id : recorder.Threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ThreadedNetworkTest, PresenterCloseIsAnsweredOnTheWorker) {
  AdEventRecorder recorder;
  TestAdNetwork network;
  network.SetLatency(5);
  // Carries the close callback from the worker to the test thread, which blocks on the future
  // until the ad is on screen.
  std::promise<std::function<void()>> presented;
  network.SetPresenter([&](const FullScreenAdInfo&, std::function<void()> onClosed) {
    presented.set_value(std::move(onClosed));
  });
  auto result = std::make_shared<LoadResult>();
  LoadFullScreen(network, AdFormat::Interstitial, "unit-a", result);
  ASSERT_TRUE(network.WaitIdle(kWait));
  ASSERT_TRUE(result->ad);
  recorder.Watch(*result->ad);
  ShowFullScreen(*result->ad, recorder);
  auto close = presented.get_future();
  ASSERT_EQ(close.wait_for(kWait), std::future_status::ready);
  // The first call takes the function out of the future, which works once, and the second runs it.
  // It runs on the test thread, yet "closed" must be recorded on the worker.
  close.get()();
  ASSERT_TRUE(network.WaitIdle(kWait));
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"opened", "impression", "closed"}));
  for (auto id : recorder.Threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ThreadedNetworkTest, DestroyDropsPendingAnswers) {
  TestAdNetwork network;
  network.SetLatency(20);
  auto banner = network.CreateBannerView("banner-a", AdSize::Banner(), AdPosition::Top);
  std::atomic<int> events = 0;
  banner->Loaded.Add([&] { ++events; });
  banner->LoadFailed.Add([&](const LoadAdError&) { ++events; });
  banner->LoadAd({});
  // Comes right after the load, well within the 20 ms latency, so the answer is still pending when
  // the view goes away.
  banner->Destroy();
  ASSERT_TRUE(network.WaitIdle(kWait));
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(network.VisibleBanners().empty());
}

TEST(ThreadedNetworkTest, NetworkGoneBeforeItAnswersCallsNothing) {
  std::atomic<int> answers = 0;
  // Declared outside the block so that the view outlives the network that created it.
  std::shared_ptr<BannerView> banner;
  {
    TestAdNetwork network;
    // Ten seconds ensures that no answer is due before the block ends and the network is
    // destroyed.
    network.SetLatency(10000);
    network.LoadInterstitialAd("unit-a", {}, [&](auto, auto) { ++answers; });
    network.Initialize([&](const AdapterStatusMap&) { ++answers; });
    banner = network.CreateBannerView("banner-a", AdSize::Banner(), AdPosition::Top);
  }
  banner->LoadAd({});  // an orphaned view answers nothing and must not crash
  banner->Destroy();
  EXPECT_EQ(answers, 0);
}

TEST(ThreadedNetworkTest, ImmediateModeAnswersOnTheCallingThread) {
  TestAdNetwork network;
  network.SetLatency(10000);
  network.SetImmediate(true);
  // A default id stands for no thread, so the comparison also fails if the callback did not run
  // inside the call.
  std::thread::id answeredOn;
  network.Initialize([&](const AdapterStatusMap&) { answeredOn = std::this_thread::get_id(); });
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace pl::ads
