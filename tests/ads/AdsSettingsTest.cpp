/*
 * Tests how ad settings are parsed from JSON, how floors are ordered and looked up per platform,
 * and what is left of damaged input. Each test builds settings from text or from the shipped file,
 * sets the engine's platform where it matters, and compares floors, ids or warnings. The platform
 * is read at each call, so one settings object answers for several platforms in turn. The floor
 * list is sorted by type, while an id lookup follows the array order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "AdsFixture.h"

namespace pl::testing {
namespace {

using FloorType = AdsSettings::FloorType;

class AdsSettingsTest : public SceneFixture {
 protected:
  // Reduces floors to their type names, so a whole order can be compared in one expectation.
  static std::vector<std::string> Types(const std::vector<AdsSettings::PlatformOption::Floor>& floors) {
    std::vector<std::string> out;
    for (const auto& f : floors) out.push_back(AdsSettings::FloorTypeName(f.floorType));
    return out;
  }
};

// The input is low (f0), high (f1), automatic (f2), medium (f3), high (f4), so the sorted list
// runs f1, f4, f3, f0, f2.
TEST_F(AdsSettingsTest, FloorsComeInWaterfallOrderAfterThePlatformLine) {
  auto settings = AdsSettings::FromJson(AdsFixture::SettingsJson({"low", "high", "automatic", "medium", "high"}));
  // Drops whatever was logged before the call, so that the platform line can be counted alone.
  log.Clear();
  auto floors = settings.GetAvailableFloors();
  EXPECT_EQ(Types(floors), (std::vector<std::string>{"high", "high", "medium", "low", "automatic"}));
  // Stable: the two high floors keep their array order (units f1 then f4).
  EXPECT_EQ(floors[0].adUnit->InterstitialID, "f1-interstitial");
  EXPECT_EQ(floors[1].adUnit->InterstitialID, "f4-interstitial");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "android");

  floors.clear();
  EXPECT_EQ(settings.GetAvailableFloors().size(), 5u) << "each call builds a fresh list";
}

// On ios both i0 and i2 are high, and the lookup must answer i0. A type that has no floor on the
// current platform, such as medium on ios, gives an empty id.
TEST_F(AdsSettingsTest, IdLookupTakesTheFirstFloorOfTheTypeInArrayOrder) {
  // ios: high (unit i0), low (i1), high (i2); android: medium (a0).
  auto settings = AdsSettings::FromJson(R"({
    "adUnits": {
      "i0": {"InterstitialID": "i0-int", "BannerID": "i0-ban", "RewardedID": "i0-rew", "NativeID": "i0-nat", "AppOpenID": "i0-open"},
      "i1": {"InterstitialID": "i1-int", "BannerID": "i1-ban", "RewardedID": "i1-rew", "NativeID": "i1-nat", "AppOpenID": "i1-open"},
      "i2": {"InterstitialID": "i2-int", "BannerID": "i2-ban", "RewardedID": "i2-rew", "NativeID": "i2-nat", "AppOpenID": "i2-open"},
      "a0": {"InterstitialID": "a0-int", "BannerID": "a0-ban", "RewardedID": "a0-rew", "NativeID": "a0-nat", "AppOpenID": "a0-open"}
    },
    "iOSAdSetting": {"floors": [{"floorType": "high", "adUnit": "i0"}, {"floorType": "low", "adUnit": "i1"},
                                {"floorType": "high", "adUnit": "i2"}]},
    "androidAdSetting": {"floors": [{"floorType": "medium", "adUnit": "a0"}]}
  })");
  struct Row {
    const char* platform;
    FloorType type;
    const char* unit;  // "" when no floor answers
  } rows[] = {
      {"ios", FloorType::high, "i0"},          {"ios", FloorType::low, "i1"},
      {"ios", FloorType::medium, ""},          {"editor", FloorType::high, "i0"},
      {"android", FloorType::medium, "a0"},    {"android", FloorType::high, ""},
      {"linux", FloorType::medium, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.platform) + " " + AdsSettings::FloorTypeName(row.type));
    ASSERT_TRUE(engine.app().SetPlatform(row.platform));
    std::string u = row.unit;
    // Builds the expected id: unit "i0" with "-int" gives "i0-int", while an empty unit stays
    // empty and gets no suffix.
    auto id = [&](const char* suffix) { return u.empty() ? std::string() : u + suffix; };
    EXPECT_EQ(settings.GetInterstitialAdUnitId(row.type), id("-int"));
    EXPECT_EQ(settings.GetBannerAdUnitId(row.type), id("-ban"));
    EXPECT_EQ(settings.GetRewardedAdUnitId(row.type), id("-rew"));
    EXPECT_EQ(settings.GetNativeAdUnitId(row.type), id("-nat"));
    EXPECT_EQ(settings.GetAppOpenAdUnitId(row.type), id("-open"));
  }
  ASSERT_TRUE(engine.app().SetPlatform("editor"));
  // The array has low between the two high floors; the list must still put both high floors first.
  EXPECT_EQ(Types(settings.GetAvailableFloors()), (std::vector<std::string>{"high", "high", "low"}))
      << "the editor uses the iOS floors";
}

// For linux there is no option at all, for ios there is one with an empty array. Callers see the
// same empty list in both cases.
TEST_F(AdsSettingsTest, NoOptionAndAnEmptyArrayBothGiveNoFloors) {
  auto settings = AdsSettings::FromJson(R"({"iOSAdSetting": {"floors": []},
                                                  "androidAdSetting": {"floors": [{"floorType": "high"}]}})");
  ASSERT_TRUE(engine.app().SetPlatform("linux"));
  EXPECT_TRUE(settings.GetAvailableFloors().empty());
  // The platform line is logged even when the platform has no option.
  EXPECT_TRUE(log.Contains("linux"));
  ASSERT_TRUE(engine.app().SetPlatform("ios"));
  EXPECT_TRUE(settings.GetAvailableFloors().empty());
  ASSERT_TRUE(engine.app().SetPlatform("android"));
  EXPECT_EQ(settings.GetAvailableFloors().size(), 1u);
  EXPECT_EQ(settings.GetBannerAdUnitId(FloorType::high), "") << "a floor without an ad unit has empty ids";
}

// Six parts are broken: a numeric id, an ad unit that is no object, an unknown floor type, a floor
// that is no object, a reference to an undefined ad unit, and an option that is plain text. The
// warning count below is 6 as well.
TEST_F(AdsSettingsTest, BrokenPartsAreLoggedAndTheRestIsKept) {
  auto settings = AdsSettings::FromJson(R"({
    "adUnits": {"u": {"InterstitialID": 5, "BannerID": "u-ban"}, "bad": 3},
    "androidAdSetting": {"floors": [{"floorType": "premium", "adUnit": "u"}, 7,
                                    {"floorType": 1, "adUnit": "missing"}, {"adUnit": "u"}]},
    "iOSAdSetting": "none"
  })");
  // The entry 7 is dropped, so four entries leave three floors. An unknown or absent type becomes
  // automatic, and the number 1 reads as medium.
  EXPECT_EQ(Types(settings.androidAdSetting.floors), (std::vector<std::string>{"automatic", "medium", "automatic"}));
  EXPECT_EQ(settings.androidAdSetting.floors[0].adUnit->BannerID, "u-ban");
  EXPECT_EQ(settings.androidAdSetting.floors[0].adUnit->InterstitialID, "");
  // A floor that refers to an undefined ad unit stays in the list with a null adUnit, so code that
  // reads it must allow for null.
  EXPECT_FALSE(settings.androidAdSetting.floors[1].adUnit);
  EXPECT_TRUE(settings.iOSAdSetting.floors.empty());
  int warnings = 0;
  for (const auto& line : log.Lines()) warnings += line.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 6);

  // Empty text, a wrong top-level type, cut-off JSON and a JSON null all give settings without
  // floors.
  for (const char* text : {"", "[1,2]", "{\"androidAdSetting\": {\"floors\": [", "null"}) {
    auto empty = AdsSettings::FromJson(text);
    EXPECT_TRUE(empty.androidAdSetting.floors.empty() && empty.iOSAdSetting.floors.empty()) << text;
  }
  // A path that does not exist gives empty settings too, so a caller of Load cannot tell it from a
  // file without floors by the result.
  EXPECT_TRUE(AdsSettings::Load("/nonexistent/AdSettings.json").androidAdSetting.floors.empty());
}

TEST_F(AdsSettingsTest, ShippedSettingsGiveEveryFloorItsIdsAndRoundTrip) {
  // The environment variable wins over the source path compiled into the test, so the data can be
  // read from another tree.
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  if (!source) source = PITLANE_SOURCE_TREE;
  log.Clear();
  auto settings = AdsSettings::Load(std::filesystem::path(source) / "data" / "AdSettings.json");
  EXPECT_TRUE(log.Lines().empty()) << "the shipped file loads without warnings";
  for (const auto* option : {&settings.androidAdSetting, &settings.iOSAdSetting}) {
    ASSERT_EQ(option->floors.size(), 4u);
    for (const auto& floor : option->floors) {
      // Must stop the test on null, because the loop below dereferences adUnit.
      ASSERT_TRUE(floor.adUnit);
      for (const std::string* id : {&floor.adUnit->InterstitialID, &floor.adUnit->BannerID, &floor.adUnit->RewardedID,
                                    &floor.adUnit->NativeID, &floor.adUnit->AppOpenID})
        EXPECT_FALSE(id->empty());
    }
  }
  // The round trip is compared through the rewarded ids, one per floor type, for the platform
  // currently set.
  auto again = AdsSettings::FromJson(settings.ToJson());
  for (FloorType t : {FloorType::high, FloorType::medium, FloorType::low, FloorType::automatic})
    EXPECT_EQ(again.GetRewardedAdUnitId(t), settings.GetRewardedAdUnitId(t));
}

}  // namespace
}  // namespace pl::testing
