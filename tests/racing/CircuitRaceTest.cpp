#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaceFixture.h"
#include "TrackFixture.h"
#include "content/tracks/RaceLayers.h"
#include "platform/engine/Random.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/WaypointsContainer.h"
#include "racing/AiDriver.h"
#include "racing/RaceCheckpoint.h"
#include "racing/RaceClock.h"
#include "racing/RaceManager.h"

namespace pl::testing {
namespace {

// A circuit of N checkpoints along +z, 10 m apart, with its race manager, labels, cameras and
// the opponent; the player and the opponent enter checkpoints by name, as the physics reports.
class CircuitRace : public RaceFixture {
 protected:
  void Build(int n = 6, int laps = 3) {
    GameObject* go = engine.CreateObject(RaceManager::kObjectName);
    rm = go->AddComponent<RaceManager>();
    rm->maxLaps = laps;
    for (int i = 0; i < n; ++i) {
      GameObject* cp = engine.CreateObject("CheckPoint" + std::to_string(i));
      cp->transform()->localPosition = {0, 0, 10.0f * i};
      auto* script = cp->AddComponent<RaceCheckpoint>();
      script->id = i;
      rm->checkPoints.emplace_back(script);
    }
    rm->positionText = Label("Position");
    rm->lapsText = Label("Laps");
    rm->lapTimeText = Label("LapTime");
    rm->bestLapText = Label("BestLap");
    rm->raceTimeText = Label("RaceTime");
    rm->chaseCameraObject = engine.CreateObject("ChaseCamera");
    rm->endRaceCamera = Hidden("EndRaceCamera");
    rm->aiCar = engine.CreateObject("AICar");
    rm->endRacePanel = Hidden("EndRacePanel");
    player = Visitor("Body");
    opponent = Visitor("ColliderAI");
    Step();  // scene start
  }

  RaceCheckpoint* Cp(int id) { return rm->checkPoints[id].get(); }
  void Player(std::initializer_list<int> ids) {
    for (int id : ids) Cp(id)->OnTriggerEnter(player);
  }
  void Opponent(std::initializer_list<int> ids) {
    for (int id : ids) Cp(id)->OnTriggerEnter(opponent);
  }
  // A round starts at the line, so it closes a lap counted before it, and ends at checkpoint 5
  // with its own lap counted but not yet closed.
  void PlayerLaps(int laps) {
    for (int i = 0; i < laps; ++i) Player({0, 1, 2, 3, 4, 5});
  }
  void PlaceAt(const Ref<GameObject>& go, float z) { go->transform()->localPosition = {0, 0, z}; }

  Ref<RaceManager> rm;
  Collider* player = nullptr;
  Collider* opponent = nullptr;
};

TEST_F(CircuitRace, LapsCountAtTheLastCheckpointAndCloseAtTheLine) {
  Build();
  EXPECT_FALSE(rm->isCount);
  Player({0});
  EXPECT_TRUE(rm->isCount);
  EXPECT_EQ(TextOf(rm->lapsText), "Laps: 0 / 3");
  Player({1, 2, 3, 4});
  EXPECT_EQ(rm->lap, 0);
  Player({5});
  EXPECT_EQ(rm->lap, 1) << "the lap counts before the line is reached";
  EXPECT_EQ(rm->hitCheckPoints, 0);
  for (const auto& cp : rm->checkPoints) EXPECT_FALSE(cp->hit);
  Player({0});
  EXPECT_EQ(TextOf(rm->lapsText), "Laps: 1 / 3");
  // Checkpoint 0 is already hit, so the first round adds 1 to 5 and lap becomes 2; the second
  // closes that lap, writes 2 / 3, and raises lap to 3.
  PlayerLaps(2);
  EXPECT_EQ(TextOf(rm->lapsText), "Laps: 2 / 3") << "the third lap is not closed until the line";
  EXPECT_FALSE(Shown(rm->endRaceCamera));
  Player({1, 2, 3, 4, 5, 0});
  EXPECT_EQ(TextOf(rm->lapsText), "Laps: 3 / 3");
  EXPECT_FALSE(rm->isCount);
  EXPECT_FALSE(Shown(rm->chaseCameraObject));
  EXPECT_TRUE(Shown(rm->endRaceCamera));
}

TEST_F(CircuitRace, CheckpointsCountInAnyOrderButOnlyOncePerLap) {
  Build();
  // Distinct entries are 0, 3, 1 and 2, which makes 4 hits; currentCheckpoint follows the latest
  // entry, here 2.
  Player({0, 3, 1, 3, 3, 2});
  EXPECT_EQ(rm->hitCheckPoints, 4) << "re-entries of 3 are not counted";
  EXPECT_EQ(rm->currentCheckpoint, 2);
  StepSeconds(1.0f);
  // Had this closed a lap, the timer would be back at 0 instead of about 1 second.
  Player({0});
  EXPECT_GT(rm->timer, 0.9f) << "crossing the line again inside an open lap leaves the clock alone";
  Player({5});
  EXPECT_EQ(rm->lap, 0) << "checkpoint 4 was skipped: the lap stays open";
  Player({4});
  EXPECT_EQ(rm->lap, 1);
}

TEST_F(CircuitRace, TheFirstLineEntryRecordsNoBestLapAndOnlyFasterLapsDo) {
  Build();
  Player({0});
  EXPECT_EQ(TextOf(rm->bestLapText), "");
  // 1e10 stands for no lap yet, so the first closed lap, 12 seconds here, is sure to beat it.
  EXPECT_FLOAT_EQ(rm->bestLap, 1e10f);
  Player({1, 2, 3, 4, 5});
  StepSeconds(12.0f);
  Player({0});
  EXPECT_NEAR(rm->bestLap, 12.0f, 0.05f);
  EXPECT_EQ(TextOf(rm->bestLapText), "Best Time: " + RaceClock::Text(rm->bestLap));
  EXPECT_FLOAT_EQ(rm->timer, 0.0f);
  // Entries take no time, so this lap lasts the 15 seconds below: slower than 12, and 12 + 15
  // gives the race clock its 27.
  PlayerLaps(1);
  StepSeconds(15.0f);
  Player({0});
  EXPECT_NEAR(rm->bestLap, 12.0f, 0.05f) << "a slower lap keeps the best";
  EXPECT_NEAR(rm->allTime, 27.0f, 0.1f) << "the race clock is never reset";
  Step();
  EXPECT_EQ(TextOf(rm->raceTimeText), "Race Time: " + RaceClock::Text(rm->allTime));
  EXPECT_EQ(TextOf(rm->lapTimeText), "Lap Time: " + RaceClock::Text(rm->timer));
}

TEST_F(CircuitRace, TheOpponentsLapCountsOnlyWhenItComesToTheLineFromTheLastCheckpoint) {
  Build();
  Opponent({0, 1, 2, 3, 4, 5});
  EXPECT_EQ(rm->aiLap, 0);
  EXPECT_EQ(rm->aiCheckpoint, 5);
  Opponent({0});
  EXPECT_EQ(rm->aiLap, 1);
  Opponent({4, 0});
  EXPECT_EQ(rm->aiLap, 1) << "from checkpoint 4 the line counts nothing";
  for (const auto& cp : rm->checkPoints) EXPECT_FALSE(cp->hit) << "the opponent marks no checkpoint";
}

TEST_F(CircuitRace, OnACircuitOfFourTheOpponentsLapClosesFromCheckpointThree) {
  Build(4);
  Opponent({1, 2, 3, 0});
  EXPECT_EQ(rm->aiLap, 1);
}

TEST_F(CircuitRace, PositionFollowsLapsThenCheckpointsThenDistanceToTheCheckpoint) {
  struct Row {
    const char* name;
    int aiLap, lap, aiCheckpoint, checkpoint;
    float aiZ, playerZ;  // checkpoint 2 stands at z = 20
    int position;
  } rows[] = {
      {"opponent a lap ahead", 2, 1, 0, 5, 0, 0, 2},
      {"player a lap ahead", 1, 2, 5, 0, 0, 0, 1},
      {"opponent a checkpoint ahead", 1, 1, 3, 2, 0, 0, 2},
      {"player a checkpoint ahead", 1, 1, 2, 3, 0, 0, 1},
      {"opponent farther past the checkpoint", 1, 1, 2, 2, 26, 23, 2},
      {"player farther past the checkpoint", 1, 1, 2, 2, 23, 26, 1},
      {"equal distances", 1, 1, 2, 2, 24, 16, 1},
  };
  Build();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rm->aiLap = row.aiLap;
    rm->lap = row.lap;
    rm->aiCheckpoint = row.aiCheckpoint;
    rm->currentCheckpoint = row.checkpoint;
    PlaceAt(rm->aiCar, row.aiZ);
    PlaceAt(rm->chaseCameraObject, row.playerZ);
    Step();
    EXPECT_EQ(rm->position, row.position);
    EXPECT_EQ(TextOf(rm->positionText), "Position: " + std::to_string(row.position) + " / 2");
  }
}

TEST_F(CircuitRace, BetweenTheLastCheckpointAndTheLineThePlayerLeadsByALap) {
  Build();
  Player({0});
  Opponent({0});
  Player({1, 2, 3, 4});
  Opponent({1, 2, 3, 4, 5});
  Step();
  EXPECT_EQ(rm->position, 2);
  // Both stand at lap 0, checkpoint 4 against 5. Entering 5 completes the player's six hits and
  // makes lap 1, while the opponent, already at 5, must reach the line for its own.
  Player({5});
  Step();
  EXPECT_EQ(rm->position, 1);
}

TEST_F(CircuitRace, CountingGoesOnAfterTheFinishWithoutASecondResult) {
  Build(6, 1);
  Player({0});
  PlayerLaps(1);
  Player({0});
  ASSERT_FALSE(rm->isCount);
  StepSeconds(1.2f);
  ASSERT_TRUE(rm->resultsShown());
  // Results appeared within 1.2 seconds of the finish, so the same wait below is long enough for a
  // second payout to show.
  int paid = store.GetInt("money");
  PlayerLaps(1);
  Player({0});
  EXPECT_TRUE(rm->isCount) << "the clocks start again";
  EXPECT_EQ(rm->lap, 2);
  StepSeconds(1.2f);
  EXPECT_EQ(store.GetInt("money"), paid);
}

// The shipped circuit scene.
class WinterCircuit : public TrackFixture {
 protected:
  void Open() {
    LoadNow(tracks::kWinterCircuit);
    Step();
    rm = engine.Find(RaceManager::kObjectName)->GetComponent<RaceManager>();
    ai = engine.FindObjectOfType<AiDriver>();
  }
  // Needs the scene from Open. Waypoint positions are copied once, so the pilot follows the
  // opponent's line as it stood at that moment.
  Autopilot PlayerAutopilot() {
    Autopilot pilot;
    pilot.car = PlayerCar();
    for (Transform* t : engine.Find("AIWaypoints")->GetComponent<WaypointsContainer>()->GetWaypoints())
      pilot.points.push_back(t->position());
    return pilot;
  }

  Ref<RaceManager> rm;
  Ref<AiDriver> ai;
};

TEST_F(WinterCircuit, TheSceneHoldsTheCircuitTheCarsAndTheScreens) {
  Open();
  ASSERT_TRUE(rm && ai);
  ASSERT_EQ(rm->checkPoints.size(), 6u);
  for (int id = 0; id < 6; ++id) {
    RaceCheckpoint* cp = rm->checkPoints[id].get();
    EXPECT_EQ(cp->id, id);
    EXPECT_EQ(cp->gameObject()->layer, RaceLayers::kCheckpoints);
    EXPECT_TRUE(cp->GetComponent<Collider>()->isTrigger());
  }
  EXPECT_EQ(rm->maxLaps, 3);
  GameObject* probe = ai->transform()->Find(RaceCheckpoint::kOpponentCollider)->gameObject();
  EXPECT_TRUE(probe->GetComponent<Collider>()->isTrigger());
  // The checkpoints see the opponent through its trigger; nothing else does (the land, the road,
  // the barriers and the cars would only give it contact searches).
  for (int layer = 0; layer < 32; ++layer)
    EXPECT_EQ(PhysicsWorld::Of(engine)->GetIgnoreLayerCollision(probe->layer, layer), layer != RaceLayers::kCheckpoints)
        << "layer " << layer;
  EXPECT_EQ(ai->gameObject()->layer, RaceLayers::kOpponent);
  EXPECT_EQ(rm->aiCar.get(), ai->gameObject());
  ASSERT_TRUE(PlayerCar());
  EXPECT_EQ(ChaseCamera::Find(engine)->playerCar.get(), PlayerCar());
  EXPECT_EQ(rm->chaseCameraObject.get(), ChaseCamera::Find(engine)->gameObject());
  for (const Ref<GameObject>* hidden : {&rm->endRaceCamera, &rm->endRacePanel, &rm->doubleRewards,
                                        &rm->bestLapRecordIcon, &rm->bestTimeRecordIcon})
    EXPECT_FALSE((*hidden)->activeSelf());
  for (const Ref<Text>* label : {&rm->positionText, &rm->lapsText, &rm->lapTimeText, &rm->bestLapText,
                                 &rm->raceTimeText, &rm->bestLapEndText, &rm->raceTimeEndText, &rm->positionMoney,
                                 &rm->bestLapMoney, &rm->bestRaceMoney, &rm->totalMoney})
    EXPECT_TRUE(*label);
  EXPECT_TRUE(rm->lb);
}

TEST_F(WinterCircuit, TheIntroHoldsTheOpponentUntilGo) {
  Open();
  EXPECT_FALSE(ai->isAwake);
  EXPECT_FALSE(engine.Find("RaceCanvas")) << "the driving screen waits for the intro";
  // After 2 seconds the intro must still hold the car; after 5 in all it must have let go.
  StepSeconds(2.0f);
  EXPECT_FALSE(ai->isAwake);
  StepSeconds(3.0f);
  EXPECT_TRUE(ai->isAwake);
  EXPECT_TRUE(engine.Find("RaceCanvas"));
  EXPECT_TRUE(ChaseCamera::Find(engine)->GetComponent<Camera>()->enabled);
}

TEST_F(WinterCircuit, AWholeRacePaysKeepsTheRecordsAndShowsTheEndPanel) {
  store.SetInt("money", 100);
  store.SetInt("winter_best_lap", 999999999);
  store.SetInt("winter_best_time", 999999999);
  Open();
  Autopilot pilot = PlayerAutopilot();
  for (int frame = 0; frame < 60 * 240 && !rm->resultsShown(); ++frame) {
    if (rm->isCount || rm->lap < rm->maxLaps) pilot.Drive();
    else pilot.Stop();
    Step();
  }
  ASSERT_TRUE(rm->resultsShown());
  EXPECT_EQ(TextOf(rm->lapsText), "Laps: 3 / 3");
  EXPECT_TRUE(rm->endRacePanel->activeSelf());
  EXPECT_TRUE(rm->endRaceCamera->activeSelf());
  EXPECT_GE(rm->aiLap, 2) << "the opponent raced too";
  EXPECT_GE(rm->money, 1000);
  EXPECT_LE(rm->money, 2000);
  EXPECT_EQ(store.GetInt("money"), 100 + rm->money);
  EXPECT_EQ(store.GetInt("winter_best_lap"), RoundToInt(rm->bestLap));
  EXPECT_EQ(store.GetInt("winter_best_time"), RoundToInt(rm->allTime));
  EXPECT_GT(rm->bestLap, 15.0f);
  EXPECT_GT(rm->allTime, 60.0f);
  EXPECT_LT(rm->bestLap * 3.0f, rm->allTime + 1.0f);
  EXPECT_EQ(rm->lb->time, static_cast<std::int64_t>(rm->allTime * 1000.0f));
  Step();
  EXPECT_LT(std::stoi(TextOf(rm->totalMoney)), rm->money) << "the total counts up as it is paid";
  StepSeconds(1.5f);
  EXPECT_EQ(TextOf(rm->totalMoney), std::to_string(rm->money));
}

// Hash of both cars' poses and the race state after `seconds` of a race whose player follows
// the waypoints, in an engine of its own.
std::uint64_t RaceHash(float seconds) {
  MemoryStore store;
  Engine engine;
  engine.SetService<SettingsStore>(&store);
  engine.random().Seed(99);
  InstallCatalogue(engine);
  LoadTrackContent(engine, ShippedData());
  RegisterTrackScenes(engine);
  engine.scenes().LoadScene(tracks::kWinterCircuit);
  engine.Frame(1.0f / 60.0f);
  engine.Frame(1.0f / 60.0f);
  Autopilot pilot;
  for (CarController* car : engine.FindObjectsOfType<CarController>())
    if (car->canControl) pilot.car = car;
  for (Transform* t : engine.Find("AIWaypoints")->GetComponent<WaypointsContainer>()->GetWaypoints())
    pilot.points.push_back(t->position());
  auto* rm = engine.Find(RaceManager::kObjectName)->GetComponent<RaceManager>();
  auto* ai = engine.FindObjectOfType<AiDriver>();
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
  };
  for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
    pilot.Drive();
    engine.Frame(1.0f / 60.0f);
    for (Transform* t : {pilot.car->transform(), ai->transform()}) {
      Vec3 p = t->position();
      Quat q = t->rotation();
      mix(&p, sizeof p);
      mix(&q, sizeof q);
    }
    int state[] = {rm->lap, rm->hitCheckPoints, rm->aiLap, rm->aiCheckpoint, rm->position, ai->currentWayPoint};
    mix(state, sizeof state);
    mix(&rm->allTime, sizeof rm->allTime);
  }
  return hash;
}

TEST(RaceSimulation, TheSameInputsGiveTheSameRace) {
  Log::SetStderr(false);
  // The second run happens in the same process with a new engine, so state left behind in globals
  // by the first could show as a difference.
  std::uint64_t first = RaceHash(40.0f);
  EXPECT_EQ(RaceHash(40.0f), first);
  Log::SetStderr(true);
}

}  // namespace
}  // namespace pl::testing
