/*
 * Covers the ghost of a time attack at two levels. The GhostRecord tests encode made-up runs to
 * text, decode them again, sample poses between steps and feed in damaged text. The GhostRun tests
 * play whole races: Build() wires manager, ghost and checkpoints, Drive() moves the car from
 * checkpoint 0 to checkpoint 1, and Restart() throws the objects away and builds them anew. The
 * store outlives a restart, and through it a best run reaches the next race.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RaceFixture.h"
#include "platform/engine/Log.h"
#include "racing/GhostRecord.h"
#include "racing/TimeAttackCheckpoint.h"
#include "racing/TimeAttackGhost.h"
#include "racing/TimeAttackRaceManager.h"

namespace pl::testing {
namespace {

// Makes a run of poses 0.02 s apart that sweeps x between -1500 and -900, climbs 1 m and advances
// 18 m along z each second. The turn axis is tilted, so all the rotation's components take part.
// For 3000 steps that is a minute and over a kilometre.
GhostRecord Winding(int steps) {
  GhostRecord r;
  r.runSeconds = steps * 0.02f;
  for (int i = 0; i < steps; ++i) {
    float t = i * 0.02f;
    r.poses.push_back({{std::sin(t) * 300.0f - 1200.0f, 40.0f + t, t * 18.0f},
                       glm::angleAxis(t * 0.7f, glm::normalize(Vec3(0.1f, 1.0f, 0.05f)))});
  }
  return r;
}

TEST(GhostRecordTest, RunsComeBackWithinACentimetreAndATenthOfADegree) {
  // One step has no neighbour to relate to, two are the smallest pair, and 3000 show whether error
  // builds up over a long run.
  for (int steps : {1, 2, 3000}) {
    GhostRecord in = Winding(steps);
    // A quaternion and its negation are the same turn; the record keeps either.
    in.poses.front().rotation = -in.poses.front().rotation;
    std::string text = in.Encode();
    std::string error;
    std::optional<GhostRecord> out = GhostRecord::Decode(text, &error);
    ASSERT_TRUE(out) << steps << ": " << error;
    ASSERT_EQ(out->poses.size(), in.poses.size());
    EXPECT_NEAR(out->runSeconds, in.runSeconds, 1e-3f);
    EXPECT_NEAR(out->stepSeconds, 0.02f, 1e-6f);
    for (size_t i = 0; i < in.poses.size(); ++i) {
      EXPECT_LE(glm::length(out->poses[i].position - in.poses[i].position), 0.01f) << i;
      // Rounding can push the dot product of two equal rotations slightly above 1, where acos
      // gives NaN, so it is capped. The angle between the rotations is twice the acos, and the
      // absolute value treats both signs as the same turn.
      double dot = std::min(1.0, std::abs(static_cast<double>(glm::dot(out->poses[i].rotation, in.poses[i].rotation))));
      EXPECT_LT(2.0 * std::acos(dot), glm::radians(0.1)) << i;
    }
  }
  // Three thousand steps are a minute of driving: a few bytes a step, not a raw dump.
  EXPECT_LT(Winding(3000).Encode().size(), 3000u * 14u);
}

TEST(GhostRecordTest, PoseBetweenStepsIsInterpolatedAndHoldsAfterTheEnd) {
  GhostRecord r;
  // No step length is set, so the default of 0.02 s applies: 0.01 s is halfway from x = 0 to x =
  // 2, and 0.03 s is halfway from z = 0 to z = 4. Times before the start give the first pose.
  r.poses = {{{0, 0, 0}}, {{2, 0, 0}}, {{2, 0, 4}}};
  EXPECT_NEAR(r.At(0.01f).position.x, 1.0f, 1e-4f);
  EXPECT_NEAR(r.At(0.03f).position.z, 2.0f, 1e-4f);
  EXPECT_EQ(r.At(5.0f).position, Vec3(2, 0, 4));
  EXPECT_EQ(r.At(-1.0f).position, Vec3(0, 0, 0));
}

TEST(GhostRecordTest, DamagedTextIsRefusedWithAReason) {
  std::string good = Winding(50).Encode();
  std::string flipped = good;
  // Picks a replacement that is sure to differ from the character already there, so the text
  // really changes while its length stays the same.
  flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
  GhostRecord huge;
  huge.poses.assign(3, GhostPose{{2e7f, 0, 0}});  // past the range, clamped on the way in
  const std::string cases[] = {
      "",
      "not base64!",
      "QUJD",                            // base64 of "ABC": no header
      good.substr(0, good.size() - 8),   // cut short
      flipped,
      good + "AAAA",
  };
  for (const std::string& text : cases) {
    // A fresh string for each case, so a reason left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(GhostRecord::Decode(text, &error)) << text.substr(0, 20);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(GhostRecord::Decode(huge.Encode())) << "clamped positions still decode";
}

// The manager and ghost of a time attack over two checkpoints, with a stand-in player car that
// the test moves along x, and a ghost model.
class GhostRun : public RaceFixture {
 protected:
  // Wires manager and ghost to each other and sets all their fields before the Step(), so the
  // first frame already finds them complete. Any stored ghost has to be in the store before this
  // is called.
  void Build() {
    rm = engine.CreateObject(TimeAttackRaceManager::kObjectName)->AddComponent<TimeAttackRaceManager>();
    for (int i = 0; i < 2; ++i) {
      GameObject* cp = engine.CreateObject("CheckPoint" + std::to_string(i));
      cp->AddComponent<TimeAttackCheckpoint>()->id = i;
      rm->checkPoints.emplace_back(cp);
    }
    rm->raceEndPanel = Hidden("RaceEndPanel");
    rm->doubleRewards = Hidden("DoubleRewards");
    ghost = rm->gameObject()->AddComponent<TimeAttackGhost>();
    ghost->manager = rm;
    ghost->ghostCar = engine.CreateObject("GhostCar");
    car = Visitor("Body");
    ghost->player = car->transform();
    rm->ghost = ghost;
    Step();
  }
  // Drives `seconds` at `speed` m/s from the start checkpoint to the finish.
  void Drive(float seconds, float speed) {
    Enter(0);
    for (float t = 0.0f; t < seconds; t += 0.02f) {
      // The car moves before each frame, so that frame sees the new position: at 10 m/s it
      // advances 0.2 m at a time.
      car->transform()->localPosition.x += speed * 0.02f;
      Step(1, 0.02f);
    }
    Enter(1);
  }
  void Enter(int id) { rm->checkPoints[id]->GetComponent<TimeAttackCheckpoint>()->OnTriggerEnter(car); }
  // Plays the part of leaving and re-entering the race. The frame between destroying and
  // rebuilding lets the old objects go, so lookups by name such as "CheckPoint0" find the new
  // ones. The store is left alone.
  void Restart() {
    for (GameObject* go : {rm->gameObject(), ghost->ghostCar.get(), car->gameObject()}) engine.Destroy(go);
    for (int i = 0; i < 2; ++i) engine.Destroy(engine.Find("CheckPoint" + std::to_string(i)));
    Step();
    Build();
  }

  Ref<TimeAttackRaceManager> rm;
  Ref<TimeAttackGhost> ghost;
  // A plain pointer, valid until Restart() destroys its object; Build() then points it at the new
  // car.
  Collider* car = nullptr;
};

TEST_F(GhostRun, TheBestRunIsStoredAndReplayedInStepWithTheClock) {
  Build();
  EXPECT_FALSE(ghost->ghostCar->activeSelf()) << "no ghost before a first run";
  Drive(2.0f, 10.0f);
  ASSERT_TRUE(store.HasKey(TimeAttackGhost::kStoreKey));

  Restart();
  ASSERT_TRUE(ghost->hasGhost());
  EXPECT_TRUE(ghost->ghostCar->activeSelf());
  Enter(0);
  for (int i = 0; i < 50; ++i) Step(1, 0.02f);  // the player waits; the ghost drives on
  // After 50 frames, one second, a ghost recorded at 10 m/s should be near x = 10. The tolerance
  // of 0.3 m is one and a half frames of travel.
  EXPECT_NEAR(ghost->ghostCar->transform()->position().x, 10.0f, 0.3f);
  EXPECT_NEAR(car->transform()->position().x, 0.0f, 1e-4f);
}

// Better means a shorter time: the stored run takes about 2 s, so one of 3 s leaves the text as it
// was and one of 1 s replaces it.
TEST_F(GhostRun, OnlyABetterRunReplacesTheStoredGhost) {
  Build();
  Drive(2.0f, 10.0f);
  std::string first = store.GetString(TimeAttackGhost::kStoreKey);
  Restart();
  Drive(3.0f, 5.0f);
  EXPECT_EQ(store.GetString(TimeAttackGhost::kStoreKey), first) << "a slower run keeps the old ghost";
  Restart();
  Drive(1.0f, 30.0f);
  EXPECT_NE(store.GetString(TimeAttackGhost::kStoreKey), first);
}

TEST_F(GhostRun, AGhostThatDoesNotDecodeIsDroppedWithAWarning) {
  // Stored before Build(), so the ghost meets the bad text when it loads.
  store.SetString(TimeAttackGhost::kStoreKey, "R0hTMQ==garbage");
  Build();
  EXPECT_FALSE(ghost->hasGhost());
  EXPECT_FALSE(ghost->ghostCar->activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "ghost run"));
  Drive(1.0f, 10.0f);
  EXPECT_TRUE(GhostRecord::Decode(store.GetString(TimeAttackGhost::kStoreKey))) << "the next best run replaces it";
}

}  // namespace
}  // namespace pl::testing
