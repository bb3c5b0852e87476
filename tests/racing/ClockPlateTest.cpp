#include <gtest/gtest.h>

#include <string>

#include "TrackFixture.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace pl::testing {
namespace {

struct Plate {
  const char* scene;
  const char* upperRow;  // always written
  const char* bestRow;   // written once there is a best to show
};

void PrintTo(const Plate& p, std::ostream* os) { *os << p.scene; }

class ClockPlate : public TrackFixture, public ::testing::WithParamInterface<Plate> {
 protected:
  Rect BoxOf(const char* name) { return engine.Find(name)->GetComponent<RectTransform>()->CanvasRect(); }
};

// Until there is a best to show, the clock plate ends under the rows it has, not with an empty
// band; the best's row then opens under them, the plate's top edge where it was.
TEST_P(ClockPlate, HoldsNoEmptyBandUntilABestIsShown) {
  const Plate& p = GetParam();
  ASSERT_TRUE(StartRace(p.scene));
  ASSERT_EQ(engine.Find(p.bestRow)->GetComponent<Text>()->text, "") << "a fresh player has no best yet";
  Rect before = BoxOf("ClockPlate");
  Rect upper = BoxOf(p.upperRow);
  EXPECT_GE(upper.y, before.y) << "the row stays on the plate";
  EXPECT_LT(upper.y - before.y, 20.0f) << "an empty band under the last row";

  engine.Find(p.bestRow)->GetComponent<Text>()->text = "Best: 0:21:500";
  Step();
  Rect after = BoxOf("ClockPlate");
  EXPECT_FLOAT_EQ(after.y + after.height, before.y + before.height);
  Rect best = BoxOf(p.bestRow);
  EXPECT_GE(best.y, after.y) << "the best lies on the plate";
  EXPECT_LT(best.y - after.y, 20.0f);
}

INSTANTIATE_TEST_SUITE_P(Races, ClockPlate,
                         ::testing::Values(Plate{tracks::kWinterCircuit, "LapTimeText", "BestLapText"},
                                           Plate{tracks::kMountainTimeAttack, "RaceTimeText", "YourBestText"}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace pl::testing
