#include <gtest/gtest.h>

#include "GarageFeatureFixture.h"
#include "car/TuningStages.h"
#include "car/WheelMapController.h"
#include "platform/vehicle/CarController.h"

namespace pl::testing {
namespace {

class TuningTest : public GarageFeatureFixture {
 protected:
  // What the panel shows for one kind of upgrade, copied out so that one reading can be checked
  // field by field.
  struct Row {
    std::string stage, price;
    bool icon;
    float bar;
  };
  // The widgets are named by the kind's index: kind 3 is read from Stage3, Price3, Icon3 and Bar3.
  Row RowOf(int kind) {
    std::string n = std::to_string(kind);
    return {TextOf("Stage" + n), TextOf("Price" + n), Shown("Icon" + n),
            Named("Bar" + n)->GetComponent<Slider>()->value()};
  }
};

TEST_F(TuningTest, OpeningTheEnginePanelShowsStageOneAtFiveThousandInEveryKind) {
  OpenGarage();
  ui->ShowEngine();
  for (int kind = 0; kind < TuningStages::kKindCount; ++kind) {
    Row row = RowOf(kind);
    EXPECT_EQ(row.stage, "STAGE 1") << kind;
    EXPECT_EQ(row.price, "5000") << kind;
    EXPECT_TRUE(row.icon) << kind;
    EXPECT_EQ(row.bar, 0.0f) << kind;
  }
}

// Ties the word passed to UpgradeStages to the store key it must change and the panel row it must
// redraw.
struct KindCase {
  const char* argument;
  const char* keyPrefix;
  int row;
};

class TuningKindTest : public TuningTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TuningKindTest, ThreePurchasesReachMaxAndAFourthCostsNothing) {
  ReturningPlayer(40000);
  OpenGarage();
  garage->SetCar(1);
  const KindCase& kind = GetParam();
  // The car id ends the key, as in speed_stage_car_1. Using car 1 instead of 0 shows that the id
  // really comes from the shown car.
  std::string key = std::string(kind.keyPrefix) + "1";
  // The three prices add up to 30000, which leaves 10000. A fourth call that still charged the
  // first or second price could pay it, so the unchanged balance below means something.
  int spent[] = {5000, 10000, 15000};
  int money = 40000;
  for (int stage = 0; stage < 3; ++stage) {
    garage->UpgradeStages(kind.argument);
    money -= spent[stage];
    EXPECT_EQ(store.GetInt(key), stage + 1);
    EXPECT_EQ(store.GetInt(keys::kMoney), money);
  }
  Row row = RowOf(kind.row);
  EXPECT_EQ(row.stage, "MAX");
  EXPECT_EQ(row.price, "");
  EXPECT_FALSE(row.icon);
  EXPECT_EQ(row.bar, 90.0f);
  // The remainder wraps the last kind, 4, round to row 0.
  EXPECT_EQ(RowOf((kind.row + 1) % 5).stage, "STAGE 1") << "other kinds stay";

  // A finished kind is not treated as unaffordable either: the balance stays and the no-money
  // panel remains hidden.
  garage->UpgradeStages(kind.argument);
  EXPECT_EQ(store.GetInt(key), 3);
  EXPECT_EQ(store.GetInt(keys::kMoney), money);
  EXPECT_FALSE(Shown("NoMoney"));
  EXPECT_EQ(store.GetInt(std::string(kind.keyPrefix) + "2"), 0) << "stages are per car";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TuningKindTest,
                         ::testing::Values(KindCase{"speed", "speed_stage_car_", 0},
                                           KindCase{"acc", "acceleration_stage_car_", 1},
                                           KindCase{"handling", "handling_stage_car_", 2},
                                           KindCase{"braking", "braking_stage_car_", 3},
                                           KindCase{"nitro", "nitro_stage_car_", 4}),
                         [](const auto& info) { return std::string(info.param.argument); });

TEST_F(TuningTest, AnUnknownOrMiscasedKindOnlyRefreshesThePanel) {
  ReturningPlayer(40000);
  OpenGarage();
  // The match is exact, so a capital letter or a trailing space makes the word unknown.
  for (const char* argument : {"Speed", "SPEED", "", "speed "}) {
    // Planted so that a refresh can be seen: stage zero draws 0, and a bar still at 45 would mean
    // that nothing was redrawn.
    Named("Bar0")->GetComponent<Slider>()->SetValueWithoutNotify(45.0f);
    garage->UpgradeStages(argument);
    EXPECT_EQ(RowOf(0).bar, 0.0f) << "refreshed for '" << argument << "'";
  }
  EXPECT_EQ(store.GetInt(keys::kMoney), 40000);
  EXPECT_EQ(store.GetInt("speed_stage_car_0"), 0);
}

TEST_F(TuningTest, AnUnaffordableStageTogglesTheNoMoneyPanelAndStaysAsItWas) {
  // One short of the 15000 that the third stage costs.
  ReturningPlayer(14999);
  OpenGarage();
  // Two stages are bought, so the row offers STAGE 3. The key is written after the garage opened,
  // so the row can only show it if the failed purchase redraws the panel.
  store.SetInt("braking_stage_car_0", 2);
  garage->UpgradeStages("braking");
  EXPECT_EQ(store.GetInt("braking_stage_car_0"), 2);
  EXPECT_EQ(store.GetInt(keys::kMoney), 14999);
  EXPECT_TRUE(Shown("NoMoney"));
  EXPECT_EQ(RowOf(3).stage, "STAGE 3");
  EXPECT_EQ(RowOf(3).price, "15000");
}

TEST_F(TuningTest, StoredStagesOutsideTheRangeReadAsTheNearestBound) {
  // Enough for any stage, so an unchanged balance cannot be put down to a lack of money.
  ReturningPlayer(100000);
  OpenGarage();
  // 7 must read as 3, the top stage, and -4 as 0, which shows as STAGE 1.
  store.SetInt("speed_stage_car_0", 7);
  store.SetInt("acceleration_stage_car_0", -4);
  garage->UpgradeStages("speed");
  EXPECT_EQ(store.GetInt(keys::kMoney), 100000) << "7 counts as the top stage";
  garage->SetStagesInfo();
  EXPECT_EQ(RowOf(0).stage, "MAX");
  EXPECT_EQ(RowOf(1).stage, "STAGE 1");
  EXPECT_EQ(RowOf(1).price, "5000");
}

// The map side: a car controller with known design values and the map car's wheel behaviour.
class MapCarTest : public GarageFeatureFixture {
 protected:
  MapCarTest() {
    engine.scenes().Register("Map", [this](Engine& e) {
      GameObject* car = e.CreateObject("MapCar");
      auto* controller = car->AddComponent<CarController>();
      controller->setup.maxSpeed = 200.0f;
      controller->setup.engineTorque = 400.0f;
      controller->setup.brakeTorque = 1500.0f;
      controller->setup.steerHelperLinearVelStrength = 0.1f;
      controller->setup.useNitro = false;
      controller->setup.nitroAmount = 20.0f;
      GameObject* mounts = e.CreateObject("Wheel Models", car->transform());
      for (const char* mount : {"FL", "FR", "RL", "RR"}) e.CreateObject(mount, mounts->transform());
      car->AddComponent<WheelMapController>()->fitting.size = 0.6f;
    });
  }
  CarController* DriveOnMap() {
    LoadNow("Map");
    Step();
    return engine.FindObjectOfType<CarController>();
  }
  std::string FittedOnMap(const char* mount) {
    Transform* m = engine.Find("MapCar")->transform()->Find(std::string("Wheel Models/") + mount);
    return m->childCount() > 0 ? m->GetChild(0)->gameObject()->name : "";
  }
};

TEST_F(MapCarTest, StagesRaiseTheDesignedValuesOnEveryStartWithoutAddingUp) {
  store.SetInt(keys::kSelectedCarId, 2);
  store.SetInt("speed_stage_car_2", 2);
  store.SetInt("acceleration_stage_car_2", 1);
  store.SetInt("handling_stage_car_2", 3);
  store.SetInt("braking_stage_car_2", 2);
  store.SetInt("nitro_stage_car_2", 3);
  store.SetInt("speed_stage_car_0", 3);  // another car's stages do not count
  // The second visit guards against bonuses piling up: top speed goes from 200 to 216 at stage 2,
  // and the same 16 added twice would read 232.
  for (int visit = 0; visit < 2; ++visit) {
    CarController* car = DriveOnMap();
    ASSERT_NE(car, nullptr);
    EXPECT_FLOAT_EQ(car->setup.maxSpeed, 216.0f);
    EXPECT_FLOAT_EQ(car->setup.engineTorque, 450.0f);
    EXPECT_FLOAT_EQ(car->setup.brakeTorque, 1600.0f);
    EXPECT_FLOAT_EQ(car->setup.steerHelperLinearVelStrength, 0.7f);
    EXPECT_TRUE(car->setup.useNitro);
    EXPECT_FLOAT_EQ(car->setup.nitroAmount, 150.0f);
  }
}

TEST_F(MapCarTest, NitroStageZeroLeavesTheDesignedNitroAndAMissingWheelKeyFitsSetZero) {
  store.SetInt(keys::kSelectedCarId, 1);
  store.SetInt(keys::SelectedWheelsForCar(2), 5);
  CarController* car = DriveOnMap();
  EXPECT_FALSE(car->setup.useNitro);
  EXPECT_FLOAT_EQ(car->setup.nitroAmount, 20.0f);
  EXPECT_FLOAT_EQ(car->setup.maxSpeed, 200.0f);
  for (const char* mount : {"FL", "FR", "RL", "RR"}) EXPECT_EQ(FittedOnMap(mount), "Rim0(Clone)") << mount;
  auto* wheels = engine.FindObjectOfType<WheelMapController>();
  EXPECT_EQ(wheels->currentCarId, 1);
  EXPECT_EQ(wheels->fitting.fitted[1]->transform()->localScale, Vec3(0.6f));
}

TEST_F(MapCarTest, InstalledSetIsFittedAndChangingWheelsKeepsTheInstalledId) {
  store.SetInt(keys::kSelectedCarId, 1);
  store.SetInt(keys::SelectedWheelsForCar(1), 9);
  DriveOnMap();
  EXPECT_EQ(FittedOnMap("RR"), "Rim9(Clone)");
  auto* wheels = engine.FindObjectOfType<WheelMapController>();
  wheels->ChangeWheels(4);
  Step();
  EXPECT_EQ(FittedOnMap("FL"), "Rim4(Clone)");
  EXPECT_EQ(wheels->currentWheelSetId, 9);

  wheels->ChangeWheels(99);  // no such model: the fitted wheels stay
  Step();
  EXPECT_EQ(FittedOnMap("FL"), "Rim4(Clone)");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Wheel set 99"));
}

}  // namespace
}  // namespace pl::testing
