/*
 * Checks that a clock can be frozen, shifted by hand and returned to real time.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/WallClock.h"

namespace pl {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

TEST(WallClock, FixedClockMovesOnlyWhenTold) {
  WallClock clock;
  auto start = system_clock::time_point(1700000000s);
  clock.SetFixed(start);
  // Lets real time pass, which a fixed clock must not show.
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(clock.Now(), start);
  clock.Advance(24h);
  clock.Advance(-1500ms);
  EXPECT_EQ(clock.Now(), start + 24h - 1500ms);
  EXPECT_TRUE(clock.IsFixed());
}

TEST(WallClock, RealClockKeepsItsOffsetUntilReset) {
  WallClock clock;
  clock.Advance(1h);
  auto gap = clock.Now() - system_clock::now();
  // The margin absorbs the time between the two clock readings.
  EXPECT_GT(gap, 59min);
  EXPECT_LT(gap, 61min);
  clock.SetFixed(system_clock::time_point(0s));
  clock.SetReal();
  EXPECT_FALSE(clock.IsFixed());
  gap = clock.Now() - system_clock::now();
  // SetReal must also drop the hour added earlier; a leftover would exceed this bound.
  EXPECT_LT(gap < 0s ? -gap : gap, 1min);
}

}  // namespace
}  // namespace pl
