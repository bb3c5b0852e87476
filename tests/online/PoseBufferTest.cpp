#include "racing/online/PoseBuffer.h"

#include <gtest/gtest.h>

namespace pl {
namespace {

PoseBuffer::Pose At(float x, float speed = 10.0f) { return {Vec3(x, 0, 0), Quat(1, 0, 0, 0), Vec3(speed, 0, 0)}; }

// A car at 10 m/s sending ten states a second, each arriving 20 to 90 ms after it was sent.
PoseBuffer Jittered() {
  PoseBuffer b;
  const double delays[] = {0.02, 0.09, 0.05, 0.02, 0.07, 0.03};
  for (int i = 0; i < 6; ++i) b.Push(100.0 + i * 0.1, 5.0 + i * 0.1 + delays[i], At(i * 1.0f));
  return b;
}

TEST(PoseBufferTest, TheCarIsDrawnOnTheOwnersTimelineWhateverTheArrivalJitter) {
  PoseBuffer b = Jittered();
  // The quickest state set the offset: 5.02 here is 100.0 there (give or take the slow creep
  // that follows a lasting change of route). Drawn 0.1 s behind.
  struct Case {
    double now;
    float x;
  };
  for (Case c : {Case{5.37, 2.5f}, Case{5.42, 3.0f}, Case{5.47, 3.5f}, Case{5.12, 0.0f}, Case{5.0, 0.0f}})
    EXPECT_NEAR(b.Sample(c.now)->position.x, c.x, 0.02f) << c.now;
}

TEST(PoseBufferTest, PastTheNewestTheCarGoesOnAlongItsVelocityBrieflyThenHolds) {
  PoseBuffer b = Jittered();  // newest: 5 m at 100.5, drawn at 5.62
  EXPECT_NEAR(b.Sample(5.72)->position.x, 6.0f, 0.02f);
  EXPECT_NEAR(b.Sample(5.9)->position.x, 7.5f, 1e-3f);
  EXPECT_NEAR(b.Sample(9.0)->position.x, 7.5f, 1e-3f);
}

TEST(PoseBufferTest, LateStatesAreDroppedAndALongSilenceStartsAfresh) {
  PoseBuffer b = Jittered();
  b.Push(100.25, 5.8, At(-50));  // older than the newest: dropped
  EXPECT_NEAR(b.Sample(5.37)->position.x, 2.5f, 0.02f);
  EXPECT_FALSE(PoseBuffer().Sample(1.0));

  b.Push(110.0, 15.0, At(200, 0));  // ten seconds later
  EXPECT_NEAR(b.Sample(15.0)->position.x, 200.0f, 1e-3f);
  EXPECT_NEAR(b.Sample(14.0)->position.x, 200.0f, 1e-3f);  // nothing older is left to draw
}

}  // namespace
}  // namespace pl
