#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TrackFixture.h"
#include "content/tracks/OpponentCar.h"
#include "content/tracks/TrackLayout.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/VehicleBuilder.h"
#include "platform/vehicle/VehicleSetup.h"
#include "platform/vehicle/WaypointsContainer.h"
#include "racing/AiDriver.h"
#include "racing/AiWheel.h"

namespace pl::testing {
namespace {

// The shipped opponent car on flat ground at the origin facing +z, with waypoints given as
// ground points (x, z), each facing along its incoming leg, as the tracks place them.
class AiDriverTest : public TrackFixture {
 protected:
  AiDriver* Car(const std::vector<Vec2>& points, OpponentTuning tuning = {}) {
    PhysicsWorld::Install(engine);
    engine.CreateObject("Ground")->AddComponent<PlaneCollider>();
    GameObject* ring = engine.CreateObject("AIWaypoints");
    auto* container = ring->AddComponent<WaypointsContainer>();
    for (size_t i = 0; i < points.size(); ++i) {
      // Adding the size before taking 1 keeps the unsigned index from wrapping below zero: with 3
      // points, i = 0 gives (0 + 3 - 1) % 3 = 2, the last point.
      Vec2 from = points[(i + points.size() - 1) % points.size()];
      Vec2 in = points[i] - from;
      GameObject* p = engine.CreateObject("Waypoint" + std::to_string(i), ring->transform());
      p->transform()->localPosition = {points[i].x, 0, points[i].y};
      // Yaw is measured from +z toward +x, so a leg of (40, 0) gives 90 degrees. A lone waypoint
      // is its own predecessor, its leg has zero length, and it keeps the default rotation.
      if (glm::length(in) > 0) p->transform()->SetLocalEulerAngles({0, glm::degrees(std::atan2(in.x, in.y)), 0});
      container->waypoints.emplace_back(p->transform());
    }
    tuning.carId = 3;
    AiDriver* ai = OpponentCar::Build(engine, tuning, {0, 0.5f, 0}, 0.0f, container);
    FixedSteps(60);  // settles on its springs, asleep
    return ai;
  }
  static std::vector<WheelCollider*> Wheels(AiDriver* ai) {
    return {ai->FR.get(), ai->FL.get(), ai->RR.get(), ai->RL.get()};
  }
  // Runs frames until `done` or the limit; the frames it took.
  template <typename F>
  int Until(int limit, F done) {
    // The condition is tested before each step, so 0 means it already held. A return equal to the
    // limit counts as a timeout, which is why callers assert a smaller value.
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      Step();
    }
    return limit;
  }
};

TEST_F(AiDriverTest, AsleepItAppliesNothing) {
  AiDriver* ai = Car({{0, 50}});
  Step(30);
  for (WheelCollider* w : Wheels(ai)) EXPECT_EQ(w->motorTorque, 0.0f);
  EXPECT_NEAR(ai->transform()->position().z, 0.0f, 0.05f);
}

TEST_F(AiDriverTest, ItSteersTheFrontWheelsTowardTheWaypoint) {
  // The angle is 45 degrees times the sideways share of the distance: (50, 50) is 70.7 m away, 50
  // / 70.7 = 0.707, so 31.8 degrees. A point square to the left gives the full -45.
  struct Row {
    Vec2 target;
    float steer;
  } rows[] = {{{0, 50}, 0.0f}, {{50, 50}, 45.0f * std::sqrt(0.5f)}, {{-50, 0}, -45.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.steer);
    AiDriver* ai = Car({row.target});
    ai->SetAwake(true);
    Step();
    EXPECT_NEAR(ai->FR->steerAngle, row.steer, 0.5f);
    EXPECT_NEAR(ai->FL->steerAngle, row.steer, 0.5f);
    EXPECT_EQ(ai->RR->steerAngle, 0.0f);
    EXPECT_EQ(ai->RL->steerAngle, 0.0f);
    // Car creates these under the same names for each row, so the old set must go first or Find
    // and the physics would meet two.
    engine.Destroy(ai->gameObject());
    engine.Destroy(engine.Find("AIWaypoints"));
    engine.Destroy(engine.Find("Ground"));
    Step();
  }
}

TEST_F(AiDriverTest, TheBoosterDrivesBelow20AndTheMotorTorqueUpToTheTopSpeed) {
  OpponentTuning tuning;
  tuning.maxSpeed = 45.0f;
  AiDriver* ai = Car({{0, 600}}, tuning);
  ai->SetAwake(true);
  Step();
  for (WheelCollider* w : Wheels(ai)) {
    EXPECT_EQ(w->motorTorque, ai->lowSpeedTorqueBooster);
    EXPECT_EQ(w->brakeTorque, 0.0f);
  }
  ASSERT_LT(Until(600, [&] { return ai->currentSpeed >= 20.0f; }), 600);
  Step();
  for (WheelCollider* w : Wheels(ai)) EXPECT_EQ(w->motorTorque, ai->maxMotorTorque);
  ASSERT_LT(Until(1200, [&] { return ai->currentSpeed >= 45.0f; }), 1200);
  Step();
  // The extra frame may drop the car back under 45, where drive torque is right again, so the zero
  // is checked only if the speed still holds.
  if (ai->currentSpeed >= 45.0f) {
    for (WheelCollider* w : Wheels(ai)) EXPECT_EQ(w->motorTorque, 0.0f) << "it coasts at the top speed";
  }
  StepSeconds(3.0f);
  EXPECT_LT(ai->currentSpeed, 52.0f);
}

TEST_F(AiDriverTest, ItBrakesBeforeASharpBendAboveEightyAndDrivesOnAtEighty) {
  // Waypoint 0 lies 500 m ahead and the next leg turns square to the right.
  OpponentTuning tuning;
  tuning.maxSpeed = 140.0f;
  tuning.maxBrake = 5000.0f;  // the drive torque keeps acting while braking: the brakes must beat it
  AiDriver* ai = Car({{0, 500}, {300, 500}}, tuning);
  // Car turned this waypoint along its incoming leg from (300, 500), which is -90 degrees. Facing
  // it along +z makes the way to the next one a 90-degree bend, for which futureSteer is expected
  // near 45.
  engine.Find("AIWaypoints/Waypoint0")->transform()->SetLocalEulerAngles({0, 0, 0});  // faces the car's way
  ai->SetAwake(true);
  ASSERT_LT(Until(60 * 30, [&] { return ai->isBraking; }), 60 * 30);
  EXPECT_GT(ai->currentSpeed, 80.0f);
  EXPECT_NEAR(std::abs(ai->futureSteer), 45.0f, 1.0f);
  float lastDrive = ai->FL->motorTorque;
  Step();
  for (WheelCollider* w : Wheels(ai)) {
    EXPECT_EQ(w->brakeTorque, ai->maxBrake);
    EXPECT_EQ(w->motorTorque, lastDrive) << "the last drive torque keeps acting";
  }
  ASSERT_LT(Until(60 * 10, [&] { return !ai->isBraking; }), 60 * 10);
  EXPECT_LE(ai->currentSpeed, 80.0f) << "braking ends on a braking frame at 80 km/h or less";
}

TEST_F(AiDriverTest, AfterTheLastWaypointItHeadsForTheFirstAgain) {
  AiDriver* ai = Car({{0, 40}, {40, 40}, {40, 0}});
  ai->currentWayPoint = 2;
  ai->SetAwake(true);
  Step();
  EXPECT_EQ(ai->wp1, 0) << "the look-ahead from the last waypoint looks at the first";
}

TEST_F(AiDriverTest, ItDrivesAroundARingOfWaypointsInOrder) {
  AiDriver* ai = Car({{0, 60}, {60, 120}, {120, 60}, {60, 0}});
  ai->SetAwake(true);
  std::vector<int> reached;
  int last = ai->currentWayPoint;
  for (int frame = 0; frame < 60 * 90 && reached.size() < 9; ++frame) {
    Step();
    // A change of index means the previous waypoint was reached, so the one being left is
    // recorded. Nine entries on four waypoints cover two laps and the wrap to 0.
    if (ai->currentWayPoint != last) {
      reached.push_back(last);
      last = ai->currentWayPoint;
    }
  }
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0})) << "two laps and more";
}

TEST_F(AiDriverTest, PutToSleepWhileMovingItKeepsTheLastTorquesAndSteering) {
  AiDriver* ai = Car({{30, 200}});
  ai->SetAwake(true);
  Step(60);
  float torque = ai->FL->motorTorque, steer = ai->FR->steerAngle;
  // Without a torque above zero the later equality would also hold for a driver that clears its
  // wheels when put to sleep.
  ASSERT_GT(torque, 0.0f);
  ai->SetAwake(false);
  Step(30);
  EXPECT_EQ(ai->FL->motorTorque, torque);
  EXPECT_EQ(ai->FR->steerAngle, steer);
}

// The player's car parked on the straight, in the opponent's lane or beside it.
struct CarAheadCase {
  const char* name;
  float side;  // metres from the opponent's line
  float playerSpeed;  // km/h the player cruises at, 0 parked
  bool inPath;
};

class CarAheadTest : public AiDriverTest, public ::testing::WithParamInterface<CarAheadCase> {};

TEST_P(CarAheadTest, ItBrakesForACarInItsPathAndPassesOneBeside) {
  const CarAheadCase& c = GetParam();
  AiDriver* ai = Car({{0, 600}});
  auto setup = VehicleSetup::LoadFile(ShippedData() / "vehicle" / "default_setup.json");
  ASSERT_TRUE(setup);
  CarController* player = VehicleBuilder::Build(engine, "PlayerCar", *setup, {c.side, 0.5f, 60.0f});
  player->externalController = true;
  player->handbrakeInput = c.playerSpeed > 0 ? 0.0f : 1.0f;
  FixedSteps(30);
  ai->SetAwake(true);
  float closest = 1e9f, playerSideways = 0.0f;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    player->gasInput = player->speed() < c.playerSpeed ? 0.6f : 0.0f;
    Step();
    Vec3 gap = player->transform()->position() - ai->transform()->position();
    if (gap.z > 0) closest = std::min(closest, glm::length(gap));
    playerSideways = std::max(playerSideways, std::abs(player->transform()->position().x - c.side));
  }
  if (c.inPath) {
    EXPECT_GT(closest, 5.0f) << "it keeps clear of the car ahead";
    EXPECT_LT(playerSideways, 0.3f) << "and never knocks it aside";
    EXPECT_LT(ai->transform()->position().z, player->transform()->position().z) << "it stays behind";
  } else {
    EXPECT_GT(ai->transform()->position().z, player->transform()->position().z + 20.0f) << "it drives on past";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CarAheadTest,
                         ::testing::Values(CarAheadCase{"ParkedInItsLane", 0.0f, 0.0f, true},
                                           CarAheadCase{"SlowerInItsLane", 0.5f, 30.0f, true},
                                           CarAheadCase{"ParkedBeside", 5.0f, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiDriverTest, TheVisibleWheelsFollowTheirWheelColliders) {
  AiDriver* ai = Car({{20, 100}});
  ai->SetAwake(true);
  Step(90);
  for (AiWheel* wheel : ai->gameObject()->GetComponentsInChildren<AiWheel>()) {
    Vec3 p;
    Quat q;
    wheel->targetWheel->GetWorldPose(p, q);
    EXPECT_LT(glm::distance(wheel->transform()->position(), p), 0.3f) << wheel->gameObject()->name;
  }
}

}  // namespace
}  // namespace pl::testing
