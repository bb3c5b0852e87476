// Putting the player's car back on the road: by the RESET button, and by itself after a fall,
// a drive out of the land or a while on its roof. The race goes on as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TrackFixture.h"
#include "content/tracks/TrackLayout.h"
#include "content/tracks/TrackNames.h"
#include "platform/engine/ui/Button.h"
#include "platform/physics/Rigidbody.h"
#include "racing/CarRecovery.h"
#include "racing/RaceManager.h"
#include "racing/RoadLine.h"

namespace pl::testing {
namespace {

class CarRecoveryOnTheCircuit : public TrackFixture {
 protected:
  void SetUp() override {
    car = StartRace(tracks::kWinterCircuit);
    ASSERT_TRUE(car);
    recovery = engine.Find(CarRecovery::kObjectName)->GetComponent<CarRecovery>();
    rm = engine.Find(RaceManager::kObjectName)->GetComponent<RaceManager>();
    track = engine.resources().Load<TrackLayout>(std::string("Tracks/") + tracks::kWinterCircuit);
    road = RoadLine(track->SmoothLine(8), true);
  }
  void Put(Vec3 at, Vec3 euler) {
    car->transform()->SetPosition(at);
    car->transform()->SetRotation(EulerToQuat(euler));
  }
  // On the road, upright, at rest and facing the way the road runs.
  void ExpectBackOnTheRoad() {
    Transform* t = car->transform();
    RoadLine::Place place = road.Nearest(t->position());
    EXPECT_LT(place.across, 0.5f);
    EXPECT_GT(t->up().y, 0.98f);
    Vec3 forward = glm::normalize(Vec3(t->forward().x, 0, t->forward().z));
    EXPECT_GT(glm::dot(forward, place.direction), 0.99f);
    EXPECT_LT(glm::length(car->body()->velocity()), 0.5f);
    EXPECT_NEAR(t->position().y, place.point.y, 1.0f);
  }

  CarController* car = nullptr;
  CarRecovery* recovery = nullptr;
  RaceManager* rm = nullptr;
  std::shared_ptr<TrackLayout> track;
  RoadLine road;
};

TEST_F(CarRecoveryOnTheCircuit, ResetPutsTheCarOnTheCentreLineBehindWhereItWas) {
  Vec3 road90 = road.At(90.0f).point;
  Put(road90 + Vec3(5.5f, 0.6f, 0), {0, 120, 0});
  car->body()->SetVelocity({8, 0, 3});
  ASSERT_TRUE(engine.Find("ResetButton")->GetComponent<Button>()->Press());
  Step();
  EXPECT_EQ(recovery->resets, 1);
  float along = road.Nearest(car->transform()->position()).along;
  EXPECT_LT(along, road.Nearest(road90 + Vec3(5.5f, 0, 0)).along) << "behind, never ahead";
  EXPECT_GT(along, 80.0f);
  StepSeconds(0.5f);
  ExpectBackOnTheRoad();
}

TEST_F(CarRecoveryOnTheCircuit, TheCarComesBackByItselfAfterAFallALeaveOrThreeSecondsOnItsRoof) {
  struct Case {
    const char* name;
    std::function<void()> leave;
    float before;  // seconds in which it must not come back yet
    float within;  // and by when it must be back
  } cases[] = {
      {"fallen below the world", [&] { Put({40, -300, -300}, {0, 0, 0}); }, 0.0f, 0.1f},
      {"driven out of the land", [&] { Put({40, 2, -460}, {0, 0, 0}); }, 0.0f, 0.1f},
      {"on its roof", [&] { Put(road.At(120.0f).point + Vec3(0, 1.5f, 0), {0, 30, 180}); }, 2.5f, 1.0f},
      {"on its side", [&] { Put(road.At(200.0f).point + Vec3(0, 1.5f, 0), {0, 30, 90}); }, 2.5f, 1.0f},
  };
  int resets = 0;
  rm->isCount = true;  // the race clock running, as after the first crossing of the line
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int hit = rm->hitCheckPoints, lap = rm->lap;
    float clock = rm->allTime;
    c.leave();
    car->body()->SetVelocity(Vec3(0.0f));
    if (c.before > 0.0f) {
      StepSeconds(c.before);
      EXPECT_EQ(recovery->resets, resets) << "too soon";
    }
    StepSeconds(c.within);
    EXPECT_EQ(recovery->resets, ++resets);
    StepSeconds(0.5f);
    ExpectBackOnTheRoad();
    EXPECT_EQ(rm->hitCheckPoints, hit) << "the checkpoints are left alone";
    EXPECT_EQ(rm->lap, lap);
    EXPECT_GT(rm->allTime, clock) << "the race clock runs on";
  }
}

}  // namespace
}  // namespace pl::testing
