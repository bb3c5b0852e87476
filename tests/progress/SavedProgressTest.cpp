#include "progress/SavedProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/engine/Culture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/store/MemoryStore.h"
#include "progress/Keys.h"

namespace pl {
namespace {

using namespace std::chrono_literals;

class SavedProgressTest : public ::testing::Test {
 protected:
  // The switch is shared by the whole process, so the destructor turns it back on for other tests.
  // Captured lines still arrive while it is off.
  SavedProgressTest() { Log::SetStderr(false); }
  ~SavedProgressTest() override { Log::SetStderr(true); }

  void FirstLaunch(uint32_t seed = 7) {
    Random random(seed);
    progress.FirstTimeInit(random, culture, now);
  }

  MemoryStore store;
  // Built from the store, so it has to be declared after it.
  SavedProgress progress{store};
  Culture culture{"en_US", "UTC"};
  std::chrono::system_clock::time_point now{std::chrono::seconds(1798000000)};
  LogCapture log;
};

TEST_F(SavedProgressTest, PaintsAreCarColoursTakingThreeDrawsEachInCarOrder) {
  FirstLaunch(99);
  // Each car takes three draws: a launch whose stream starts three draws on paints car 0 the
  // way this one painted car 1.
  MemoryStore laterStore;
  SavedProgress later{laterStore};
  Random advanced(99);
  for (int skip = 0; skip < 3; ++skip) advanced.Value();
  later.FirstTimeInit(advanced, culture, now);
  EXPECT_EQ(later.PaintOf(0), progress.PaintOf(1));

  int plain = 0, total = 0;
  for (uint32_t seed : {99u, 7u, 12345u}) {
    MemoryStore seedStore;
    SavedProgress seeded{seedStore};
    Random random(seed);
    seeded.FirstTimeInit(random, culture, now);
    for (int carId = 0; carId < SavedProgress::kFirstLaunchCars; ++carId) {
      Color paint = seeded.PaintOf(carId);
      float hi = std::max({paint.r, paint.g, paint.b}), lo = std::min({paint.r, paint.g, paint.b});
      for (float channel : {paint.r, paint.g, paint.b}) {
        EXPECT_GE(channel, 0.0f);
        EXPECT_LE(channel, 1.0f);
      }
      EXPECT_EQ(paint.a, 1.0f);
      // No neon: no bright colour with both red and blue high (magenta, violet), none with green
      // far above both others at full brightness (lime), none with blue and green high over red (cyan).
      bool magenta = paint.r > 0.6f && paint.b > 0.6f && paint.g < 0.4f;
      bool lime = paint.g > 0.7f && paint.r < 0.6f && paint.b < 0.4f;
      bool cyan = paint.g > 0.6f && paint.b > 0.6f && paint.r < 0.4f;
      EXPECT_FALSE(magenta || lime || cyan) << "car " << carId << " seed " << seed;
      if (hi - lo < 0.1f) ++plain;
      ++total;
    }
  }
  // Whites, blacks, silvers and greys are most of what is on the road.
  EXPECT_GT(plain, total / 3);
}

TEST_F(SavedProgressTest, FreeCarAndCarsPastTheFirstLaunchRangeReadOwnedAtStageZeroUnpainted) {
  FirstLaunch();
  // Car 0 gets no key at all, yet it is not for sale: a missing key reads as owned. The cars from
  // 50 up rely on the same rule.
  EXPECT_FALSE(store.HasKey(keys::BoughtCar(0)));
  EXPECT_FALSE(progress.IsCarForSale(0));
  EXPECT_TRUE(progress.IsCarForSale(1));
  EXPECT_TRUE(progress.IsCarForSale(49));
  for (int carId : {50, 51, 120}) {
    EXPECT_FALSE(progress.IsCarForSale(carId)) << carId;
    for (const char* prefix : keys::kStagePrefixes) EXPECT_EQ(store.GetInt(keys::WithId(prefix, carId)), 0);
    // Missing paint reads as transparent black, which differs from a drawn colour by its alpha of
    // 0.
    EXPECT_EQ(progress.PaintOf(carId), Color(0, 0, 0, 0));
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SavedProgressTest, LastRewardedIsADayBeforeTheLaunch) {
  FirstLaunch();
  EXPECT_EQ(progress.LastRewarded(culture), now - 24h);
}

TEST_F(SavedProgressTest, LastRewardedIsStoredInOneFormThatEveryCultureReads) {
  const Culture cultures[] = {Culture("en_US", "UTC"), Culture("de_DE", "UTC"), Culture("en_GB", "UTC"), Culture("ja_JP", "UTC")};
  const std::chrono::system_clock::time_point claim{std::chrono::seconds(1794496987)};  // 12 Nov 2026 15:23:07
  for (const Culture& writer : cultures) {
    SCOPED_TRACE("written in " + writer.Name());
    progress.SetLastRewarded(writer, claim);
    EXPECT_EQ(store.GetString(keys::kLastRewarded), "11/12/2026 3:23:07 PM");
    for (const Culture& reader : cultures) EXPECT_EQ(progress.LastRewarded(reader), claim) << reader.Name();
  }
  Random random(1);
  progress.FirstTimeInit(random, cultures[1], now);
  EXPECT_EQ(progress.LastRewarded(cultures[0]), now - 24h) << "a first launch in de_DE writes the same form";
}

TEST_F(SavedProgressTest, ASaveInTheCultureFormOfAnEarlierVersionReadsInThatCultureOnly) {
  const std::chrono::system_clock::time_point claim{std::chrono::seconds(1794496987)};  // 12 Nov 2026 15:23:07
  struct Case {
    const char* culture;
    const char* stored;
    bool reads;
  } cases[] = {
      {"de_DE", "12.11.2026 15:23:07", true},
      {"en_GB", "12/11/2026 15:23:07", true},
      {"en_US", "12.11.2026 15:23:07", false},
      {"en_US", "12/11/2026 15:23:07", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.culture) + " reads " + c.stored);
    store.SetString(keys::kLastRewarded, c.stored);
    auto read = progress.LastRewarded(Culture(c.culture, "UTC"));
    if (c.reads) EXPECT_EQ(read, claim);
    else EXPECT_NE(read, claim);
  }
}

TEST_F(SavedProgressTest, CorruptPaintReadsTransparentBlackWithOneErrorAndStaysStored) {
  for (const char* text : {"not base64!", "AAAA", "AQAAAAAAAAAAAAAAAAAAAAAA"}) {
    store.SetString(keys::PaintCar(3), text);
    log.Clear();
    EXPECT_EQ(progress.PaintOf(3), Color(0, 0, 0, 0)) << text;
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find("pait_car_3"), std::string::npos) << lines[0].text;
    EXPECT_EQ(store.GetString(keys::PaintCar(3)), text);
  }
}

TEST_F(SavedProgressTest, MigrationZeroResetsTheOdometerOnce) {
  store.SetFloat(keys::kKm, 812.5f);
  progress.SpecialUpdate0();
  EXPECT_EQ(store.GetFloat(keys::kKm), 0.0f);
  EXPECT_EQ(store.GetInt(keys::kSpecialUpdate0), 1);
}

}  // namespace
}  // namespace pl
