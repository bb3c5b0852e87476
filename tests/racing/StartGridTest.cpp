// The start grids of the shipped tracks: a player who only holds the throttle drives down the road.
#include <gtest/gtest.h>

#include <string>

#include "TrackFixture.h"
#include "content/tracks/TrackLayout.h"
#include "racing/RoadLine.h"

namespace pl::testing {
namespace {

class StartGrid : public TrackFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartGrid, FullThrottleWithoutSteeringStaysOnTheRoadForFiveSeconds) {
  auto track = engine.resources().Load<TrackLayout>(std::string("Tracks/") + GetParam());
  ASSERT_TRUE(track);
  RoadLine road(track->SmoothLine(8), track->closed);
  CarController* car = StartRace(GetParam());
  ASSERT_TRUE(car);
  car->externalController = true;
  car->gasInput = 1.0f;
  car->steerInput = 0.0f;
  car->brakeInput = car->handbrakeInput = 0.0f;
  Vec3 start = car->transform()->position();
  float worst = 0.0f;
  for (int frame = 0; frame < 5 * 60; ++frame) {
    Step();
    worst = std::max(worst, road.Nearest(car->transform()->position()).across);
  }
  // The car's half width inside the road's edge.
  EXPECT_LT(worst, track->roadWidth * 0.5f - 0.9f) << "the car left the road";
  EXPECT_GT(glm::distance(start, car->transform()->position()), 30.0f) << "the car drove off";
}

INSTANTIATE_TEST_SUITE_P(Tracks, StartGrid, ::testing::Values("WinterCircuit", "MountainTimeAttack"));

TEST(StartGridLayout, SlotsFaceTheRoadPastTheLineAndStandOnTheRoadBehindIt) {
  // A dog-leg: the road comes in from the left and turns up (+z) at the line.
  auto t = TrackLayout::FromJson(R"({"scene": "T", "kind": "timeAttack", "roadWidth": 12,
    "centerline": [[-60, 0], [-30, 0], [0, 0], [0, 30], [0, 60]], "checkpoints": [2],
    "grid": [{"behind": 10, "across": 3}]})");
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->grid[0].heading, 0.0f, 0.01f) << "facing +z, the road past the line";
  RoadLine road(t->SmoothLine(8), false);
  RoadLine::Place place = road.Nearest(t->grid[0].position);
  EXPECT_NEAR(place.across, 3.0f, 0.3f);
  EXPECT_NEAR(road.Nearest(Vec3(0.0f)).along - place.along, 10.0f, 0.5f) << "ten metres before the line";

  struct Case {
    const char* grid;
    const char* reason;
  } cases[] = {
      {R"([{"at": [0, 0], "heading": 0}])", "a grid slot is placed by \"behind\" and \"across\" (metres from the start line)"},
      {R"([{"across": 2}])", "\"behind\" is missing"},
      {R"([{"behind": 5, "across": 5.5}])", "a grid slot's \"across\" must keep the car on the road"},
      {R"([{"behind": -1}])", "a grid slot's \"behind\" must be 0 to 500 metres"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(TrackLayout::FromJson(std::string(R"({"scene": "T", "kind": "timeAttack", "centerline": [[0, 0], [0, 50]],
      "checkpoints": [0], "grid": )") + c.grid + "}", &why));
    EXPECT_EQ(why, c.reason) << c.grid;
  }
}

}  // namespace
}  // namespace pl::testing
