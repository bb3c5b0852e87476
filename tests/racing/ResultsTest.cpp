#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RaceFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundBank.h"
#include "racing/RaceCheckpoint.h"
#include "racing/RaceClock.h"
#include "racing/RaceManager.h"
#include "racing/RaceRewards.h"
#include "racing/RewardCounter.h"
#include "shell/loading/TransitionLoader.h"

namespace pl::testing {
namespace {

TEST(RaceClockText, WholeSecondsTwoDigitsAndMillisecondsThree) {
  // 59.9996 shows that the time is rounded to whole milliseconds before it is split: 60000 ms
  // gives 1:00:000, not 0:59:1000. Negative and NaN times read as zero.
  struct Row {
    float t;
    const char* text;
  } rows[] = {{0.0f, "0:00:000"},   {5.04f, "0:05:040"},   {12.7f, "0:12:700"},   {56.799f, "0:56:799"},
              {59.6f, "0:59:600"},  {59.9996f, "1:00:000"}, {64.966f, "1:04:966"}, {75.5f, "1:15:500"},
              {725.25f, "12:05:250"}, {-3.0f, "0:00:000"},  {NAN, "0:00:000"}};
  for (const Row& row : rows) EXPECT_EQ(RaceClock::Text(row.t), row.text) << row.t;
}

// A reward label counts up to each amount written into it, from what it showed.
class RewardCount : public RaceFixture {};

TEST_F(RewardCount, CountsUpToTheAmountAndOnFromThereWhenItIsDoubled) {
  Ref<Text> label = Label("TotalMoney");
  auto* counter = label->gameObject()->AddComponent<RewardCounter>();
  label->text = "2000";
  Step();
  int first = std::stoi(label->text);
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 2000);
  StepSeconds(0.6f);
  int middle = std::stoi(label->text);
  EXPECT_GT(middle, first);
  EXPECT_LT(middle, 2000);
  StepSeconds(0.7f);
  EXPECT_EQ(label->text, "2000");
  label->text = "4000";  // the video doubled it
  Step();
  EXPECT_GE(std::stoi(label->text), 2000);
  StepSeconds(1.3f);
  EXPECT_EQ(label->text, "4000");
  EXPECT_EQ(counter->shown(), 4000);
  label->text = "RECORD!";
  Step();
  EXPECT_EQ(label->text, "RECORD!") << "words are left as written";
}

// Each rule compares the whole time: a faster time never pays less than a slower one.
TEST(RaceRewardTables, WholeTimesAgainstTheirLimits) {
  // The limits are inclusive: a lap of 30.0 still pays 500 and 30.5 pays 250. In the same way the
  // race time changes just after 80 and the time attack just after 95.
  struct Row {
    float t;
    int bestLap, raceTime, timeAttack;
  } rows[] = {
      {15.0f, 500, 500, 2000},  {30.0f, 500, 500, 2000},   {30.5f, 250, 500, 2000},  {45.0f, 250, 500, 2000},
      {48.0f, 250, 500, 2000},  {64.0f, 250, 500, 2000},   {73.0f, 250, 500, 2000},  {80.0f, 250, 500, 2000},
      {80.5f, 250, 250, 2000},  {95.0f, 250, 250, 2000},   {95.5f, 250, 250, 1500},  {130.0f, 250, 250, 1500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.t);
    EXPECT_EQ(RaceRewards::BestLap(row.t), row.bestLap);
    EXPECT_EQ(RaceRewards::RaceTime(row.t), row.raceTime);
    EXPECT_EQ(RaceRewards::TimeAttack(row.t), row.timeAttack);
  }
  EXPECT_EQ(RaceRewards::Position(1), 1000);
  EXPECT_EQ(RaceRewards::Position(2), 500);
}

// A race manager with its end panel, stepped to the finish with chosen clock values.
class RaceResults : public RaceFixture {
 protected:
  void SetUp() override {
    loader = TransitionLoader::Instance();
    MakeManager();
  }

  void MakeManager() {
    GameObject* go = engine.CreateObject(RaceManager::kObjectName);
    rm = go->AddComponent<RaceManager>();
    rm->maxLaps = 3;
    GameObject* line = engine.CreateObject("CheckPoint0");
    line->AddComponent<RaceCheckpoint>();
    rm->checkPoints.emplace_back(line->GetComponent<RaceCheckpoint>());
    rm->chaseCameraObject = engine.CreateObject("ChaseCamera");
    rm->endRaceCamera = Hidden("EndRaceCamera");
    rm->aiCar = engine.CreateObject("AICar");
    rm->endRacePanel = Hidden("EndRacePanel");
    rm->bestLapRecordIcon = Hidden("BestLapRecord");
    rm->bestTimeRecordIcon = Hidden("BestTimeRecord");
    rm->doubleRewards = Hidden("DoubleRewards");
    rm->bestLapEndText = Label("BestLapEnd");
    rm->raceTimeEndText = Label("RaceTimeEnd");
    rm->positionMoney = Label("PositionMoney");
    rm->bestLapMoney = Label("BestLapMoney");
    rm->bestRaceMoney = Label("BestRaceMoney");
    rm->totalMoney = Label("TotalMoney");
    rm->lb = Board();
    store.SetInt("money", 1000);
    store.SetInt("winter_best_lap", 999999999);
    store.SetInt("winter_best_time", 999999999);
    Step();
  }

  // Crosses the line on the last lap with these clocks and the opponent ahead or behind.
  void Finish(float bestLap, float allTime, int position) {
    rm->lap = rm->maxLaps;
    rm->timer = bestLap;  // the last lap is the best one
    rm->allTime = allTime;
    rm->aiLap = position == 1 ? 0 : 100;
    rm->HitCheckPoint(0);
  }

  TransitionLoader* loader = nullptr;
  Ref<RaceManager> rm;
};

TEST_F(RaceResults, AfterOneSecondTheRacePaysKeepsRecordsPostsTheTimeAndShowsThePanel) {
  Finish(30.6f, 95.4321f, 1);
  StepSeconds(0.9f);
  EXPECT_FALSE(Shown(rm->endRacePanel));
  EXPECT_EQ(store.GetInt("money"), 1000);
  StepSeconds(0.2f);
  ASSERT_TRUE(Shown(rm->endRacePanel));
  EXPECT_EQ(TextOf(rm->bestLapEndText), RaceClock::Text(30.6f));
  EXPECT_EQ(TextOf(rm->raceTimeEndText), RaceClock::Text(95.4321f));
  EXPECT_EQ(TextOf(rm->bestLapMoney), "250");
  EXPECT_EQ(TextOf(rm->bestRaceMoney), "250");
  EXPECT_EQ(TextOf(rm->positionMoney), "1000");
  EXPECT_EQ(TextOf(rm->totalMoney), "1500");
  EXPECT_EQ(rm->money, 1500);
  EXPECT_EQ(store.GetInt("money"), 2500);
  EXPECT_EQ(store.GetInt("winter_best_lap"), 31);
  EXPECT_EQ(store.GetInt("winter_best_time"), 95);
  EXPECT_TRUE(Shown(rm->bestLapRecordIcon));
  EXPECT_TRUE(Shown(rm->bestTimeRecordIcon));
  EXPECT_EQ(rm->lb->time, 95432);
  EXPECT_FALSE(Shown(rm->doubleRewards)) << "no video was ready";
}

TEST_F(RaceResults, RecordsAreBeatenOnlyByTimesBelowTheStoredWholeSeconds) {
  struct Row {
    int storedLap;
    float bestLap;
    bool record;
    int stays;
  } rows[] = {{31, 30.6f, true, 31}, {30, 30.4f, false, 30}, {30, 29.5f, true, 30}, {0, 12.0f, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bestLap);
    MakeManager();
    store.SetInt("winter_best_lap", row.storedLap);
    Finish(row.bestLap, 60.0f, 2);
    StepSeconds(1.1f);
    EXPECT_EQ(Shown(rm->bestLapRecordIcon), row.record);
    EXPECT_EQ(store.GetInt("winter_best_lap"), row.stays);
  }
}

TEST_F(RaceResults, ThePositionPaidIsTheOneAtTheEndOfTheWait) {
  rm->currentCheckpoint = 0;
  rm->aiCheckpoint = 0;
  Finish(25.0f, 95.0f, 1);
  rm->aiLap = rm->lap + 1;  // the opponent is counted ahead during the wait
  StepSeconds(1.1f);
  EXPECT_EQ(TextOf(rm->positionMoney), "500");
  EXPECT_EQ(rm->money, 500 + 250 + 500);
}

TEST_F(RaceResults, EveryCompletedVideoPaysTheRewardAgain) {
  LoadRewarded();
  Finish(25.0f, 75.0f, 2);
  EXPECT_TRUE(Shown(rm->doubleRewards)) << "offered at the start of the sequence";
  StepSeconds(1.1f);
  ASSERT_EQ(rm->money, 1500);
  ASSERT_EQ(store.GetInt("money"), 2500);
  rm->ShowRewardedVideo();
  Step(4);
  EXPECT_EQ(store.GetInt("money"), 4000);
  EXPECT_EQ(TextOf(rm->totalMoney), "3000");
  EXPECT_TRUE(Shown(rm->doubleRewards)) << "the button stays for another video";
  ASSERT_TRUE(Ads().CanShowRewardAd()) << "the manager loads the next video";
  rm->ShowRewardedVideo();
  Step(4);
  EXPECT_EQ(store.GetInt("money"), 5500) << "a second video pays the reward once more";
  EXPECT_EQ(TextOf(rm->totalMoney), "3000") << "the total shows twice the reward both times";
  rm->CompleteVideo(false);
  EXPECT_EQ(store.GetInt("money"), 5500) << "a video not watched to its end pays nothing";
}

TEST_F(RaceResults, AVideoWatchedDuringTheWaitPaysOnceTheResultsAreIn) {
  LoadRewarded();
  Finish(25.0f, 75.0f, 1);
  rm->ShowRewardedVideo();
  Step(4);
  EXPECT_EQ(store.GetInt("money"), 1000) << "nothing to double yet";
  StepSeconds(1.1f);
  EXPECT_EQ(store.GetInt("money"), 1000 + 2 * 2000);
  EXPECT_EQ(TextOf(rm->totalMoney), "4000");
}

TEST_F(RaceResults, WithoutAVideoTheButtonStaysHiddenAndAPressPaysNothing) {
  Finish(25.0f, 75.0f, 1);
  StepSeconds(1.1f);
  EXPECT_FALSE(Shown(rm->doubleRewards));
  rm->ShowRewardedVideo();
  Step(2);
  EXPECT_EQ(store.GetInt("money"), 3000);
}

TEST_F(RaceResults, RaceAgainReloadsTheRunningSceneThroughTheLoadingScreen) {
  std::vector<std::string> built;
  // These builders only note their names, so the list gives the order in which scenes were built.
  engine.scenes().Register("LoadScreen", [&](Engine&) { built.push_back("LoadScreen"); });
  engine.scenes().Register("Circuit", [&](Engine&) { built.push_back("Circuit"); });
  engine.scenes().Register("Garage", [&](Engine&) { built.push_back("Garage"); });
  LoadNow("Circuit");
  built.clear();
  // The manager belonged to the replaced scene; a new one stands in for the reloaded scene's.
  auto* again = engine.CreateObject(RaceManager::kObjectName)->AddComponent<RaceManager>();
  // "raceagain" stands for the active scene; another name, such as "Garage" below, is loaded as
  // given.
  again->LoadScene("raceagain");
  Step(12);
  EXPECT_EQ(built, (std::vector<std::string>{"LoadScreen", "Circuit"}));
  engine.CreateObject("Again")->AddComponent<RaceManager>()->LoadScene("Garage");
  Step(12);
  EXPECT_EQ(built.back(), "Garage");
}

// A steady low tone standing in for the cars.
class Hum : public AudioStream {
 public:
  void Render(float* out, int frames, int rate) override {
    for (int i = 0; i < frames; ++i) {
      out[i] = 0.3f * std::sin(phase_);
      phase_ += 2.0f * 3.14159265f * 110.0f / static_cast<float>(rate);
    }
  }

 private:
  float phase_ = 0.0f;
};

double PowerAt(const std::vector<float>& s, size_t from, size_t to, double hz, int rate) {
  double w = 2.0 * M_PI * hz / rate, c = 2.0 * std::cos(w), s1 = 0, s2 = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) {
    double s0 = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

TEST_F(RaceResults, TheFinishStingPlaysWholeThenTheRaceIsSilentUntilTheNextScene) {
  AudioSystem& audio = AudioSystem::Install(engine);
  audio.SetCapture(true);
  auto bank = SoundBank::LoadFile(std::string(PITLANE_SOURCE_DIR_BUILT) + "/data/sounds.json", audio.sampleRate());
  ASSERT_TRUE(bank);
  audio.SetBank(std::make_shared<SoundBank>(std::move(*bank)));
  auto hum = [](Engine& e) {
    auto* s = e.CreateObject("Cars")->AddComponent<AudioSource>();
    s->stream = std::make_shared<Hum>();
    s->spatial = false;
    s->Play();
  };
  engine.scenes().Register("Next", [&](Engine& e) {
    e.CreateObject(RaceManager::kObjectName)->AddComponent<RaceManager>();
    hum(e);
  });
  hum(engine);
  auto mono = [&] {
    const std::vector<float>& st = audio.captured();
    std::vector<float> m(st.size() / 2);
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (st[2 * i] + st[2 * i + 1]);
    audio.ClearCapture();
    return m;
  };
  StepSeconds(0.3f);
  mono();

  Finish(30.6f, 95.4321f, 1);
  StepSeconds(0.8f);
  std::vector<float> end = mono();
  // The sting's top note (1047 Hz, from 0.24 s) against its first (523 Hz, from 0) is as loud
  // in the mix as in the clip itself: nothing fades it.
  const std::vector<float>& sting = audio.bank()->Clip("finish")->samples;
  int rate = audio.sampleRate();
  auto at = [rate](float seconds) { return static_cast<size_t>(seconds * static_cast<float>(rate)); };
  auto topOverFirst = [&](const std::vector<float>& s) {
    return std::sqrt(PowerAt(s, at(0.4f), at(0.7f), 1047.0, rate) / PowerAt(s, 0, at(0.15f), 523.0, rate));
  };
  EXPECT_NEAR(topOverFirst(end) / topOverFirst(sting), 1.0, 0.15) << "the top note at its own level";
  EXPECT_LT(PowerAt(end, at(0.6f), at(0.8f), 110.0, rate), 0.05 * PowerAt(end, 0, at(0.1f), 110.0, rate))
      << "the cars fade out under the sting";

  StepSeconds(1.5f);
  std::vector<float> after = mono();
  EXPECT_EQ(*std::max_element(after.begin(), after.end()), 0.0f) << "silent after the finish";

  LoadNow("Next");
  StepSeconds(0.8f);
  mono();
  StepSeconds(0.3f);
  std::vector<float> next = mono();
  EXPECT_GT(*std::max_element(next.begin(), next.end()), 0.1f) << "the next race is heard";
}

TEST_F(RaceResults, TheGraphicsToggleStepsTheQualityLevel) {
  // The test needs a starting level with at least one level below it and one above.
  int start = engine.app().qualityLevel();
  rm->ToggleGraphics(false);
  EXPECT_EQ(engine.app().qualityLevel(), start - 1);
  rm->ToggleGraphics(true);
  rm->ToggleGraphics(true);
  EXPECT_EQ(engine.app().qualityLevel(), start + 1);
}

}  // namespace
}  // namespace pl::testing
