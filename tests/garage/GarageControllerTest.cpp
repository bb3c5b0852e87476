#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "GarageFixture.h"
#include "platform/engine/Culture.h"
#include "platform/engine/WallClock.h"
#include "platform/store/ColorValue.h"

namespace pl::testing {
namespace {

using namespace std::chrono_literals;
using Type = SettingsStore::Type;

class GarageTest : public GarageFixture {};

TEST_F(GarageTest, FirstStartLeavesExactlyTheFirstLaunchKeys) {
  OpenGarage();
  std::map<std::string, SettingsStore::Value> globals;
  std::map<std::string, std::set<int>> families;
  for (const auto& entry : store.All()) {
    bool perId = false;
    for (const char* prefix : {keys::kBoughtCarPrefix, keys::kPaintCarPrefix, keys::kSpeedStagePrefix,
                               keys::kAccelerationStagePrefix, keys::kHandlingStagePrefix, keys::kBrakingStagePrefix,
                               keys::kNitroStagePrefix}) {
      std::string p = prefix;
      if (entry.key.rfind(p, 0) != 0) continue;
      perId = true;
      families[p].insert(std::stoi(entry.key.substr(p.size())));
      if (p == keys::kPaintCarPrefix) {
        EXPECT_EQ(entry.type, Type::String) << entry.key;
        EXPECT_EQ(ReadColor(store, entry.key).a, 1.0f) << entry.key;
      } else {
        EXPECT_EQ(entry.value, SettingsStore::Value(p == keys::kBoughtCarPrefix ? 1 : 0)) << entry.key;
      }
    }
    if (!perId) globals[entry.key] = entry.value;
  }
  std::set<int> zeroTo49, oneTo49;
  for (int id = 0; id < 50; ++id) zeroTo49.insert(id);
  oneTo49 = zeroTo49;
  oneTo49.erase(0);
  EXPECT_EQ(families["pait_car_"], zeroTo49);
  for (const char* prefix : {"bought_car_", "speed_stage_car_", "acceleration_stage_car_", "handling_stage_car_",
                             "braking_stage_car_", "nitro_stage_car_"})
    EXPECT_EQ(families[prefix], oneTo49) << prefix;

  std::map<std::string, SettingsStore::Value> expected = {
      {"first_time_init", 1},
      {"money", 10000},
      {"selected_car_id", 0},
      {"winter_best_time", 999999999},
      {"winter_best_lap", 999999999},
      {"wheel_set_0", 1},
      {"current_day_reward", -1},
      {"last_rewarded", engine.culture().FormatDateTime(engine.clock().Now() - 24h)},
      {"km", 0.0f},
      {"special_update_0", 1},
  };
  EXPECT_EQ(globals, expected);
  EXPECT_EQ(store.All().size(), 50u + 49u + 245u + 10u);
}

TEST_F(GarageTest, FreshInstallShowsTheFreeCarOwnedWithoutOpeningTheDailyPanel) {
  OpenGarage();
  EXPECT_EQ(garage->currentCarId, 0);
  EXPECT_EQ(ShownCarName(), "Alpha(Clone)");
  EXPECT_EQ(garage->currentCar()->transform()->parent(), engine.Find("CarsCollectionHolder")->transform());
  EXPECT_FALSE(Shown("BuyPanel"));
  EXPECT_FALSE(Shown("DailyBonus"));
  EXPECT_EQ(TextOf("Money"), "10000");
  EXPECT_EQ(garage->wheels.size(), 1u);
}

TEST_F(GarageTest, NextCarForSaleShowsPriceAndStatsAndIsSelectedAtOnce) {
  OpenGarage();
  garage->NextCar();
  // Browsing alone saves the selection, even for a car that is not owned.
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), 1);
  EXPECT_EQ(ShownCarName(), "Bravo(Clone)");
  EXPECT_TRUE(Shown("BuyPanel"));
  EXPECT_EQ(TextOf("CarPrice"), "5000");
  EXPECT_EQ(TextOf("CarMaxSpeed"), "180 km/h");
  EXPECT_EQ(TextOf("CarWhp"), "140 HP");
  Step();
  // Counted after a frame, so that a removal put off to the end of the frame has happened. A
  // former car left behind would make two.
  EXPECT_EQ(engine.FindGameObjectsWithTag("CarInstance").size(), 1u);
}

struct StepCase {
  const char* name;
  int from;
  bool next;
  int to;
};

class GarageStepTest : public GarageFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(GarageStepTest, StepsWrapAroundTheCatalogue) {
  ReturningPlayer(0);
  store.SetInt(keys::kSelectedCarId, GetParam().from);
  OpenGarage();
  ASSERT_EQ(garage->currentCarId, GetParam().from);
  GetParam().next ? garage->NextCar() : garage->PreviousCar();
  EXPECT_EQ(garage->currentCarId, GetParam().to);
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), GetParam().to);
  EXPECT_EQ(ShownCarName(), std::string(kCars[GetParam().to].name) + "(Clone)");
}

INSTANTIATE_TEST_SUITE_P(Rows, GarageStepTest,
                         ::testing::Values(StepCase{"NextOnLastIsFirst", 2, true, 0},
                                           StepCase{"PreviousOnFirstIsLast", 0, false, 2},
                                           StepCase{"Next", 0, true, 1}, StepCase{"Previous", 2, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BuyCase {
  const char* name;
  int money;
  bool bought;
  int after;
};

class GarageBuyTest : public GarageFixture, public ::testing::WithParamInterface<BuyCase> {};

// Car 1 costs 5000, and the rows lie on either side of that limit. A refused purchase must leave
// money and sale flag as they were, keep the buy panel open and show the no-money notice.
TEST_P(GarageBuyTest, BuysOnlyWithEnoughMoney) {
  ReturningPlayer(GetParam().money);
  store.SetInt(keys::kSelectedCarId, 1);
  OpenGarage();
  garage->BuyCar();
  EXPECT_EQ(store.GetInt(keys::kMoney), GetParam().after);
  EXPECT_EQ(store.GetInt(keys::BoughtCar(1)), GetParam().bought ? 0 : 1);
  EXPECT_EQ(Shown("BuyPanel"), !GetParam().bought);
  EXPECT_EQ(Shown("NoMoney"), !GetParam().bought);
  EXPECT_EQ(TextOf("Money"), std::to_string(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Rows, GarageBuyTest,
                         ::testing::Values(BuyCase{"ExactlyEnough", 5000, true, 0},
                                           BuyCase{"OneShort", 4999, false, 4999}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GarageTest, BuyingAnOwnedCarOrWheelsWithoutMoneyTakesNothing) {
  ReturningPlayer(20000);
  OpenGarage();
  garage->BuyCar();  // car 0 is owned
  EXPECT_EQ(store.GetInt(keys::kMoney), 20000);
  EXPECT_TRUE(garage->TryBuyWheels(5000));
  EXPECT_EQ(store.GetInt(keys::kMoney), 15000);
  // One more than the 15000 left after the first wheels.
  EXPECT_FALSE(garage->TryBuyWheels(15001));
  EXPECT_TRUE(Shown("NoMoney"));
}

TEST_F(GarageTest, PriceLabelsStayWhileAnOwnedCarIsShown) {
  ReturningPlayer(0);
  // 0 marks car 2 as owned. Showing car 1 first fills the labels; switching to car 2 hides the
  // panel but leaves car 1's price and power in them.
  store.SetInt(keys::BoughtCar(2), 0);
  OpenGarage();
  garage->SetCar(1);
  garage->SetCar(2);
  EXPECT_FALSE(Shown("BuyPanel"));
  EXPECT_EQ(TextOf("CarPrice"), "5000");
  EXPECT_EQ(TextOf("CarWhp"), "140 HP");
}

TEST_F(GarageTest, StoredCarOutsideTheCatalogueShowsTheFreeCar) {
  for (int stored : {3, 50, -1}) {
    ReturningPlayer(0);
    store.SetInt(keys::kSelectedCarId, stored);
    log.Clear();
    OpenGarage();
    EXPECT_EQ(garage->currentCarId, 0) << stored;
    EXPECT_EQ(ShownCarName(), "Alpha(Clone)") << stored;
    EXPECT_EQ(store.GetInt(keys::kSelectedCarId), 0) << stored;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "selected_car_id")) << stored;
  }
}

TEST_F(GarageTest, SetCarOutsideTheCatalogueKeepsTheShownCar) {
  OpenGarage();
  garage->SetCar(1);
  garage->SetCar(3);
  EXPECT_EQ(garage->currentCarId, 1);
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), 1);
}

struct DailyCase {
  const char* name;
  std::chrono::seconds sinceClaim;
  bool shown;
};

class GarageDailyTest : public GarageFixture, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(GarageDailyTest, OpensTheDailyPanelWhenADayHasPassed) {
  ReturningPlayer(0);
  auto now = engine.clock().Now();
  // The claim time is stored as text in the engine's culture format, so the age is found by
  // parsing it back.
  store.SetString(keys::kLastRewarded, engine.culture().FormatDateTime(now - GetParam().sinceClaim));
  OpenGarage();
  EXPECT_EQ(Shown("DailyBonus"), GetParam().shown);
}

// Exactly 24 hours is already due. A claim in the future, as after the clock was set back, has a
// negative age and is not.
INSTANTIATE_TEST_SUITE_P(Rows, GarageDailyTest,
                         ::testing::Values(DailyCase{"JustClaimed", 0s, false},
                                           DailyCase{"OneSecondShort", 24h - 1s, false},
                                           DailyCase{"ExactlyADay", 24h, true},
                                           DailyCase{"AWeekLate", 7 * 24h, true},
                                           DailyCase{"ClockMovedBack", -2h, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GarageTest, DailyCheckNeverHidesAndCountsAnUnreadableClaimAsDue) {
  ReturningPlayer(0);
  dailyShownAtBuild = true;
  OpenGarage();
  EXPECT_TRUE(Shown("DailyBonus"));

  dailyShownAtBuild = false;
  store.SetString(keys::kLastRewarded, "07.03.2024 23:05:09");
  OpenGarage();
  EXPECT_TRUE(Shown("DailyBonus"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "07.03.2024 23:05:09"));
  EXPECT_EQ(store.GetString(keys::kLastRewarded), "07.03.2024 23:05:09");
  EXPECT_EQ(garage->currentCarId, 0);
}

TEST_F(GarageTest, SignInIsAskedAgainOnEveryGarageVisitUntilItSucceeds) {
  services.succeed = false;
  OpenGarage();
  EXPECT_EQ(services.signIns, 1);
  EXPECT_FALSE(garage->signedInToGameServices());
  OpenGarage();
  EXPECT_EQ(services.signIns, 2);
  services.succeed = true;
  OpenGarage();
  EXPECT_EQ(services.signIns, 3);
  EXPECT_TRUE(garage->signedInToGameServices());
}

TEST_F(GarageTest, LateSignInAnswerReachesOnlyTheGarageThatAsked) {
  services.answerAtOnce = false;
  OpenGarage();
  OpenGarage();
  ASSERT_EQ(services.pending.size(), 2u);
  services.pending[0](true);  // the first visit's controller is gone
  EXPECT_FALSE(garage->signedInToGameServices());
  services.pending[1](true);
  EXPECT_TRUE(garage->signedInToGameServices());
}

struct LockCase {
  const char* name;
  // Empty means that the key is not written at all, which is different from a stored 0.
  std::optional<int> stored;
  bool locked;
};

class GarageLockTest : public GarageFixture, public ::testing::WithParamInterface<LockCase> {};

// The stored value runs against the key's name: 1 means unlocked, while 0 or a missing key means
// locked. Button and lock are never shown together.
TEST_P(GarageLockTest, LockedMapHidesItsButtonAndAnUnlockedOneItsLock) {
  if (GetParam().stored) store.SetInt(keys::kDesertMapLocked, *GetParam().stored);
  OpenGarage();
  EXPECT_EQ(garage->IsDesertLocked(), GetParam().locked);
  EXPECT_EQ(Shown("DesertMapButton"), !GetParam().locked);
  EXPECT_EQ(Shown("DesertMapLock"), GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(Rows, GarageLockTest,
                         ::testing::Values(LockCase{"Missing", std::nullopt, true}, LockCase{"Zero", 0, true},
                                           LockCase{"Unlocked", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GarageTest, LoadSceneLeavesThroughTheLoadingScene) {
  OpenGarage();
  garage->NextCar();  // no ownership check on the way out
  garage->LoadScene("CityMap");
  EXPECT_EQ(garage->sceneName(), "CityMap");
  Step();
  EXPECT_EQ(engine.scenes().activeSceneName(), "LoadScreen");
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "CityMap");
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), 1);
}

}  // namespace
}  // namespace pl::testing
