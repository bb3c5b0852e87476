#include <gtest/gtest.h>

#include <string>

#include "RaceFixture.h"
#include "TrackFixture.h"
#include "content/tracks/TrackLayout.h"
#include "racing/RaceClock.h"
#include "racing/TimeAttackCheckpoint.h"
#include "racing/TimeAttackRaceManager.h"

namespace pl::testing {
namespace {

// A time-attack route of N checkpoints with its manager and end panel.
class TimeAttack : public RaceFixture {
 protected:
  void Build(int n = 5) {
    if (rm) {  // the checkpoints look the manager up by name
      engine.Destroy(rm->gameObject());
      Step();
    }
    rm = engine.CreateObject(TimeAttackRaceManager::kObjectName)->AddComponent<TimeAttackRaceManager>();
    for (int i = 0; i < n; ++i) {
      GameObject* cp = engine.CreateObject("CheckPoint" + std::to_string(i));
      cp->AddComponent<TimeAttackCheckpoint>()->id = i;
      rm->checkPoints.emplace_back(cp);
    }
    rm->raceTimeText = Label("RaceTime");
    rm->yourBestTime = Label("YourBest");
    rm->raceTimeEndText = Label("RaceTimeEnd");
    rm->timeMoney = Label("TimeMoney");
    rm->totalMoney = Label("TotalMoney");
    rm->raceEndPanel = Hidden("RaceEndPanel");
    rm->doubleRewards = Hidden("DoubleRewards");
    rm->lb = Board();
    player = Visitor("Body");
    Step();
  }
  void Enter(std::initializer_list<int> ids, Collider* who = nullptr) {
    for (int id : ids)
      rm->checkPoints[id]->GetComponent<TimeAttackCheckpoint>()->OnTriggerEnter(who ? who : player);
  }

  Ref<TimeAttackRaceManager> rm;
  Collider* player = nullptr;
};

TEST_F(TimeAttack, TheClockRunsFromCheckpointZeroToTheLastOneReachedInOrder) {
  store.SetInt("money", 100);
  Build();
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(rm->timer, 0.0f);
  Enter({0, 1, 2});
  StepSeconds(40.0f);
  EXPECT_EQ(TextOf(rm->raceTimeText), "Race Time: " + RaceClock::Text(rm->timer));
  Enter({3});
  EXPECT_FALSE(rm->finished());
  Enter({4});
  ASSERT_TRUE(rm->finished());
  float t = rm->timer;
  EXPECT_NEAR(t, 40.0f, 0.05f);
  EXPECT_FALSE(rm->isCount);
  EXPECT_TRUE(Shown(rm->raceEndPanel));
  EXPECT_EQ(TextOf(rm->raceTimeEndText), RaceClock::Text(t));
  EXPECT_EQ(TextOf(rm->timeMoney), "2000");
  EXPECT_EQ(TextOf(rm->totalMoney), "2000");
  EXPECT_EQ(store.GetInt("money"), 2100);
  EXPECT_FLOAT_EQ(store.GetFloat("mountain_best_time_atak"), t);
  EXPECT_EQ(rm->lb->time, static_cast<std::int64_t>(t * 1000.0f));
  StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(rm->timer, t) << "the clock stopped";
}

TEST_F(TimeAttack, OutOfOrderEntriesAreIgnoredAndTheirCheckpointsStayOpen) {
  Build();
  Enter({0, 2});
  EXPECT_EQ(rm->currentCheckpoint, 0);
  EXPECT_FALSE(rm->checkPoints[2]->GetComponent<TimeAttackCheckpoint>()->hit);
  // Checkpoints 1 and 2 now follow in order and count, but 4 is ignored because 3 is still open.
  Enter({1, 2, 4});
  EXPECT_EQ(rm->currentCheckpoint, 2);
  Enter({3, 4});
  EXPECT_TRUE(rm->finished()) << "the run can still be finished in order";
}

TEST_F(TimeAttack, CheckpointOneBeforeZeroCountsButTheClockWaitsForZero) {
  Build(3);
  // Checkpoint 1 is accepted with 0 still open. Entering 0 later starts the clock without setting
  // the progress back, so 2 can finish the run, and the two seconds before 0 aren't timed.
  Enter({1});
  StepSeconds(2.0f);
  EXPECT_EQ(rm->currentCheckpoint, 1);
  EXPECT_FLOAT_EQ(rm->timer, 0.0f);
  Enter({0});
  StepSeconds(2.0f);
  Enter({2});
  EXPECT_TRUE(rm->finished());
  EXPECT_NEAR(rm->timer, 2.0f, 0.05f);
}

TEST_F(TimeAttack, ASingleCheckpointFinishesAtItsFirstEntryWithTheClockAtZero) {
  Build(1);
  Enter({0});
  EXPECT_TRUE(rm->finished());
  EXPECT_FLOAT_EQ(store.GetFloat("mountain_best_time_atak"), 0.0f);
  EXPECT_EQ(TextOf(rm->timeMoney), "2000");
}

TEST_F(TimeAttack, TheOpponentsColliderIsIgnored) {
  Build(2);
  Collider* ai = Visitor("ColliderAI");
  Enter({0, 1}, ai);
  EXPECT_FALSE(rm->isCount);
  EXPECT_FALSE(rm->finished());
}

TEST_F(TimeAttack, OnlyAStrictlyLowerTimeReplacesTheStoredBest) {
  // A stored 0 means there is no best yet: the label stays empty and a run of 30 is kept.
  // Otherwise 30 doesn't replace 25 but does replace 40.
  struct Row {
    float stored, run;
    float after;
  } rows[] = {{0.0f, 30.0f, 30.0f}, {25.0f, 30.0f, 25.0f}, {40.0f, 30.0f, 30.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    // The best must be stored before Build, whose closing step lets the manager read it for the
    // label and the field.
    store.SetFloat("mountain_best_time_atak", row.stored);
    Build(2);
    EXPECT_EQ(TextOf(rm->yourBestTime), row.stored == 0.0f ? "" : "Your Best: " + RaceClock::Text(row.stored));
    Enter({0});
    // The clock is overwritten after it has started, and no frame runs before the finish, so the
    // run lasts exactly this long.
    rm->timer = row.run;
    Enter({1});
    EXPECT_FLOAT_EQ(store.GetFloat("mountain_best_time_atak"), row.after);
    EXPECT_FLOAT_EQ(rm->bestTime, row.stored) << "the label and field keep the time read at start";
  }
}

TEST_F(TimeAttack, EveryCompletedVideoPaysTheRunAgain) {
  store.SetInt("money", 0);
  LoadRewarded();
  Build(2);
  rm->CompleteVideo(true);
  EXPECT_EQ(store.GetInt("money"), 0) << "nothing to double before the finish";
  Enter({0});
  rm->timer = 20.0f;
  Enter({1});
  EXPECT_TRUE(Shown(rm->doubleRewards));
  EXPECT_EQ(store.GetInt("money"), 2000);
  rm->ShowRewardedVideo();
  Step(4);
  EXPECT_EQ(store.GetInt("money"), 4000);
  EXPECT_EQ(TextOf(rm->totalMoney), "4000");
  EXPECT_EQ(TextOf(rm->timeMoney), "4000");
  EXPECT_TRUE(Shown(rm->doubleRewards));
  rm->CompleteVideo(true);
  EXPECT_EQ(store.GetInt("money"), 6000);
  EXPECT_EQ(TextOf(rm->totalMoney), "4000");
}

class MountainTimeAttack : public TrackFixture {
 protected:
  // Drives the shipped route from the grid to the last checkpoint; the manager at the end.
  TimeAttackRaceManager* Run() {
    LoadNow(tracks::kMountainTimeAttack);
    Step();
    auto* rm = engine.Find(TimeAttackRaceManager::kObjectName)->GetComponent<TimeAttackRaceManager>();
    auto track = engine.resources().Load<TrackLayout>(std::string("Tracks/") + tracks::kMountainTimeAttack);
    Autopilot pilot;
    pilot.car = PlayerCar();
    // The pilot steers by points taken from the track layout, not by the checkpoints, so passing
    // through those is a real result of the drive.
    pilot.points = track->Resampled(20.0f);
    pilot.cruise = 70.0f;
    // The limit of 10800 frames ends the loop if the car gets stuck; the test then fails on its
    // finished() check instead of hanging.
    for (int frame = 0; frame < 60 * 180 && !rm->finished(); ++frame) {
      pilot.Drive();
      Step();
    }
    return rm;
  }
};

TEST_F(MountainTimeAttack, ARunThroughEveryCheckpointPaysAndKeepsTheBestTime) {
  store.SetInt("money", 0);
  TimeAttackRaceManager* rm = Run();
  ASSERT_TRUE(rm->finished());
  EXPECT_EQ(rm->checkPoints.size(), 6u);
  // The lower bound rules out a run that ended almost as soon as its clock started.
  EXPECT_GT(rm->timer, 20.0f);
  EXPECT_FLOAT_EQ(store.GetFloat("mountain_best_time_atak"), rm->timer);
  EXPECT_EQ(store.GetInt("money"), rm->money);
  EXPECT_EQ(TextOf(rm->raceTimeEndText), RaceClock::Text(rm->timer));
  EXPECT_TRUE(rm->raceEndPanel->activeSelf());
  // The time is copied because rm belongs to the scene that the reload below replaces.
  float best = rm->timer;

  rm->LoadScene("raceagain");
  Step(12);
  ASSERT_EQ(engine.scenes().activeSceneName(), tracks::kMountainTimeAttack);
  // The new manager needs this step to start and read the stored best before its label is checked.
  Step();
  auto* again = engine.Find(TimeAttackRaceManager::kObjectName)->GetComponent<TimeAttackRaceManager>();
  EXPECT_EQ(TextOf(again->yourBestTime), "Your Best: " + RaceClock::Text(best));
}

}  // namespace
}  // namespace pl::testing
