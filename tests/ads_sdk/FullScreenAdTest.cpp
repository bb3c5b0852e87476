/*
 * Takes full-screen ads through load, show, close and destroy on a test network and compares the
 * events a recorder collected with an exact list. The fixture puts the network in immediate mode,
 * so callbacks have already run when a call returns and nothing has to wait. The parameterised
 * tests follow one path: load an ad, let the recorder watch it, then show it. A refused show lands
 * in the same list as the normal events, so one comparison covers what happened and what did not.
 * The plain tests at the end build their own network to check rewards, initialization and the ad
 * inspector.
 */
#include <gtest/gtest.h>

#include "AdEventRecorder.h"
#include "platform/ads_sdk/TestAdNetwork.h"

namespace pl::ads {
namespace {

using testing::AdEventRecorder;
using testing::LoadFullScreen;
using testing::ShowFullScreen;
using Events = std::vector<std::string>;

// Uses the numeric value of the enum, so a code with value 3 would read "failed:3". The text has
// to match the way the recorder writes a failed show.
std::string Failed(AdErrorCode code) { return "failed:" + std::to_string(static_cast<int>(code)); }

class FullScreenAdTest : public ::testing::TestWithParam<AdFormat> {
 protected:
  FullScreenAdTest() { network.SetImmediate(true); }

  // The order counts: the reward comes after the impression and before the close. One coin is what
  // a unit without a configured reward pays.
  Events ShownEvents(bool rewarded) const {
    if (rewarded) return {"opened", "impression", "reward:coins:1", "closed"};
    return {"opened", "impression", "closed"};
  }

  TestAdNetwork network;
  AdEventRecorder recorder;
};

TEST_P(FullScreenAdTest, ShowsOnceThenRefuses) {
  auto loaded = LoadFullScreen(network, GetParam(), "unit-a");
  ASSERT_TRUE(loaded.ad);
  EXPECT_FALSE(loaded.error);
  EXPECT_EQ(loaded.ad->AdUnitId(), "unit-a");
  EXPECT_TRUE(loaded.ad->CanShowAd());
  recorder.Watch(*loaded.ad);

  ShowFullScreen(*loaded.ad, recorder);
  EXPECT_EQ(recorder.Events(), ShownEvents(GetParam() == AdFormat::Rewarded));
  EXPECT_FALSE(loaded.ad->CanShowAd());

  // The recorder keeps its earlier events, so the refused second show must add exactly one entry
  // to the first sequence. For a rewarded ad that makes five entries.
  ShowFullScreen(*loaded.ad, recorder);
  Events expected = ShownEvents(GetParam() == AdFormat::Rewarded);
  expected.push_back(Failed(AdErrorCode::AdAlreadyUsed));
  EXPECT_EQ(recorder.Events(), expected);
}

TEST_P(FullScreenAdTest, LoadFailures) {
  network.SetFill("empty-unit", false);
  struct Case {
    std::string unit;
    AdErrorCode code;
  } cases[] = {{"", AdErrorCode::InvalidRequest}, {"empty-unit", AdErrorCode::NoFill}};
  // An empty id is rejected as a bad request, while a known unit without fill reports NoFill. Both
  // give an error with some message and no ad.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    auto loaded = LoadFullScreen(network, GetParam(), c.unit);
    EXPECT_FALSE(loaded.ad);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->code, c.code);
    EXPECT_FALSE(loaded.error->message.empty());
  }
  // Ids without an entry answer like the default entry.
  EXPECT_TRUE(LoadFullScreen(network, GetParam(), "unlisted").ad);
  // The same unlisted id was filled a moment ago. Changing the default entry flips its result, so
  // the fallback is looked up at load time.
  network.SetFill("default", false);
  EXPECT_FALSE(LoadFullScreen(network, GetParam(), "unlisted").ad);
}

TEST_P(FullScreenAdTest, ShowFailureOpensNothing) {
  auto loaded = LoadFullScreen(network, GetParam(), "unit-a");
  ASSERT_TRUE(loaded.ad);
  recorder.Watch(*loaded.ad);
  network.SetShowFails("unit-a", true);  // read at show time, so it applies to a loaded ad
  ShowFullScreen(*loaded.ad, recorder);
  // The failure is the whole list, with no "opened" or "closed" around it. The ad still counts as
  // used afterwards, although it was not displayed.
  EXPECT_EQ(recorder.Events(), Events{Failed(AdErrorCode::ShowFailed)});
  EXPECT_FALSE(loaded.ad->CanShowAd());
}

TEST_P(FullScreenAdTest, DestroyedAdCannotShow) {
  auto loaded = LoadFullScreen(network, GetParam(), "unit-a");
  ASSERT_TRUE(loaded.ad);
  recorder.Watch(*loaded.ad);
  // `loaded.ad` still holds the object, so calling it after Destroy is valid. The refusal must
  // name destruction as its cause, not earlier use.
  loaded.ad->Destroy();
  EXPECT_FALSE(loaded.ad->CanShowAd());
  ShowFullScreen(*loaded.ad, recorder);
  EXPECT_EQ(recorder.Events(), Events{Failed(AdErrorCode::AdDestroyed)});
}

TEST_P(FullScreenAdTest, PresenterHoldsTheAdOpenUntilClosed) {
  std::vector<FullScreenAdInfo> presented;
  std::function<void()> close;
  // With a presenter set, the ad stays open until `onClosed` is called. Moving that callback out
  // lets the test choose the moment.
  network.SetPresenter([&](const FullScreenAdInfo& info, std::function<void()> onClosed) {
    presented.push_back(info);
    close = std::move(onClosed);
  });
  auto first = LoadFullScreen(network, GetParam(), "unit-a");
  // Both ads are loaded before either is shown, since only showing is exclusive.
  auto second = LoadFullScreen(network, AdFormat::Interstitial, "unit-b");
  ASSERT_TRUE(first.ad && second.ad);
  recorder.Watch(*first.ad);
  AdEventRecorder other;
  other.Watch(*second.ad);

  ShowFullScreen(*first.ad, recorder);
  EXPECT_EQ(recorder.Events(), (Events{"opened", "impression"}));
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].format, GetParam());
  EXPECT_EQ(presented[0].adUnitId, "unit-a");
  EXPECT_EQ(presented[0].rewardWatched, GetParam() == AdFormat::Rewarded);

  // One full-screen ad at a time.
  ShowFullScreen(*second.ad, other);
  EXPECT_EQ(other.Events(), Events{Failed(AdErrorCode::AnotherAdShowing)});

  // The second call is deliberate: closing twice must not record a second "closed".
  close();
  close();
  EXPECT_EQ(recorder.Events(), ShownEvents(GetParam() == AdFormat::Rewarded));

  // Closing the first ad frees the screen, so a newly loaded ad can open. Its events stop at the
  // impression because nothing closes it.
  auto third = LoadFullScreen(network, AdFormat::Interstitial, "unit-b");
  AdEventRecorder after;
  after.Watch(*third.ad);
  ShowFullScreen(*third.ad, after);
  EXPECT_EQ(after.Events(), (Events{"opened", "impression"}));
}

// The format name becomes part of the test name, so AdFormatName must give distinct names made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, FullScreenAdTest,
                         ::testing::Values(AdFormat::Interstitial, AdFormat::Rewarded,
                                           AdFormat::AppOpen),
                         [](const auto& info) { return std::string(AdFormatName(info.param)); });

TEST(RewardedAdTest, RewardComesFromTheUnitAndNeedsTheVideoWatched) {
  TestAdNetwork network;
  network.SetImmediate(true);
  TestAdNetworkConfig config;
  config.adUnits["gold"].reward = {"gold", 2.5};
  // Setting the configuration leaves immediate mode on: the load below still answers inside the
  // call.
  network.SetConfig(config);

  auto gold = LoadFullScreen(network, AdFormat::Rewarded, "gold");
  ASSERT_TRUE(gold.ad);
  // The loader hands back the common ad type, so reading the reward needs a downcast.
  EXPECT_EQ(std::dynamic_pointer_cast<RewardedAd>(gold.ad)->GetReward().type, "gold");
  AdEventRecorder watched;
  watched.Watch(*gold.ad);
  ShowFullScreen(*gold.ad, watched);
  EXPECT_EQ(watched.Events(), (Events{"opened", "impression", "reward:gold:2.5", "closed"}));

  // An unwatched video still opens and closes normally, and only the reward entry drops out.
  network.SetRewardWatched("gold", false);
  auto skipped = LoadFullScreen(network, AdFormat::Rewarded, "gold");
  AdEventRecorder early;
  early.Watch(*skipped.ad);
  ShowFullScreen(*skipped.ad, early);
  EXPECT_EQ(early.Events(), (Events{"opened", "impression", "closed"}));
}

TEST(AdsSdkTest, EveryInitializeGetsItsOwnCompletion) {
  TestAdNetwork network;
  network.SetImmediate(true);
  TestAdNetworkConfig config;
  config.adapters = {{"Ready", {AdapterState::Ready, "ok", 3}},
                     {"Waiting", {AdapterState::NotReady, "timeout", 0}}};
  network.SetConfig(config);
  std::vector<AdapterStatusMap> completions;
  // A second initialization must get its own answer even though the first has finished. An adapter
  // that is not ready is reported in the map and does not hold back the completion.
  network.Initialize([&](const AdapterStatusMap& m) { completions.push_back(m); });
  network.Initialize([&](const AdapterStatusMap& m) { completions.push_back(m); });
  ASSERT_EQ(completions.size(), 2u);
  EXPECT_EQ(completions[1].at("Waiting").state, AdapterState::NotReady);
  EXPECT_EQ(completions[1].at("Ready").state, AdapterState::Ready);
}

TEST(AdsSdkTest, AdInspectorReportsItsError) {
  TestAdNetwork network;
  network.SetImmediate(true);
  // The vector counts answers and the optional tells their outcome: an empty optional means the
  // inspector opened without error, as in the first answer.
  std::vector<std::optional<AdError>> answers;
  network.OpenAdInspector([&](std::optional<AdError> e) { answers.push_back(e); });
  TestAdNetworkConfig config;
  config.adInspectorFails = true;
  network.SetConfig(config);
  network.OpenAdInspector([&](std::optional<AdError> e) { answers.push_back(e); });
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0]);
  ASSERT_TRUE(answers[1]);
  EXPECT_NE(answers[1]->ToString().find(answers[1]->message), std::string::npos);
}

}  // namespace
}  // namespace pl::ads
