/*
 * Checks how the test ad network and the test consent service read their JSON configuration. Each
 * test writes a file into its own temporary directory, loads it, and then looks at the return
 * value, the resulting configuration and the captured warnings together. Between them the tests
 * cover inheritance from the default entry, unreadable files, single bad fields, a write and read
 * round trip, and the configuration in the source tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AdEventRecorder.h"
#include "platform/ads_sdk/TestAdNetwork.h"
#include "platform/ads_sdk/TestConsent.h"
#include "platform/engine/Log.h"

namespace pl::ads {
namespace {

namespace fs = std::filesystem;
using testing::LoadFullScreen;

class ConfigFileTest : public ::testing::Test {
 protected:
  ConfigFileTest() {
    // The process id and the test name make the directory unique, so tests running in parallel do
    // not overwrite or delete each other's files.
    dir = fs::temp_directory_path() /
          ("pitlane-ads-sdk-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // Keeps the warnings that these tests provoke out of the output; the destructor turns it back
    // on for the tests that follow.
    Log::SetStderr(false);
  }
  ~ConfigFileTest() override {
    Log::SetStderr(true);
    fs::remove_all(dir);
  }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path path = dir / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }

  fs::path dir;
  LogCapture log;
};

TEST_F(ConfigFileTest, UnitsStartFromTheDefaultEntry) {
  auto path = Write("net.json", R"({
    "latencyMs": 40, "displayMs": 5, "adInspectorFails": true,
    "adapters": { "A": { "state": 0, "description": "slow" } },
    "adUnits": {
      "default": { "rewardWatched": false, "reward": { "type": "gems", "amount": 3 },
                   "native": { "headline": "Default headline" } },
      "dry": { "fills": false },
      "pics": { "native": { "icon": { "path": "img/icon.png" },
                            "adChoicesLogo": { "color": [0, 0, 1] },
                            "refusedRegistrations": ["headline"] } }
    }
  })");
  TestAdNetwork network;
  EXPECT_TRUE(network.LoadConfig(path));
  EXPECT_TRUE(log.Lines().empty());
  TestAdNetworkConfig c = network.Config();
  EXPECT_EQ(c.latencyMs, 40);
  EXPECT_EQ(c.displayMs, 5);
  EXPECT_TRUE(c.adInspectorFails);
  ASSERT_EQ(c.adapters.size(), 1u);
  EXPECT_EQ(c.adapters.at("A").state, AdapterState::NotReady);

  AdUnitConfig dry = c.UnitFor("dry");
  // "dry" sets just fills; everything else comes from "default", such as rewardWatched false and
  // the gems reward.
  EXPECT_FALSE(dry.fills);
  EXPECT_FALSE(dry.rewardWatched) << "inherited from default";
  EXPECT_EQ(dry.reward.type, "gems");
  AdUnitConfig pics = c.UnitFor("pics");
  EXPECT_TRUE(pics.fills);
  EXPECT_EQ(pics.native.headline, "Default headline");
  // The relative path "img/icon.png" is resolved against the directory of the configuration file,
  // not the working directory.
  EXPECT_EQ(pics.native.icon.path, (dir / "img/icon.png").string());
  // Three components are enough for a colour: [0, 0, 1] becomes {0, 0, 1, 1}, with alpha filled in
  // as 1.
  EXPECT_EQ(pics.native.adChoicesLogo.color, (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(pics.native.refusedRegistrations, std::set<NativeAsset>{NativeAsset::Headline});
  // A unit that the file doesn't list gets the default entry, here with its amount of 3.
  EXPECT_EQ(c.UnitFor("unlisted").reward.amount, 3.0);
}

TEST_F(ConfigFileTest, BrokenFileFallsBackToFillingEverything) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
  } cases[] = {{"missing", nullptr},
               {"truncated", R"({"adUnits": {"default": {"fills": false)"},
               {"not an object", R"([1, 2, 3])"},
               {"empty", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = c.text ? Write("broken.json", c.text) : dir / "absent.json";
    TestAdNetwork network;
    network.SetImmediate(true);
    // Turned off first, so that the load below can succeed only if the failed LoadConfig really
    // put the built-in defaults back.
    network.SetFill("default", false);
    // One capture serves all the cases, so an earlier case's warning would otherwise satisfy the
    // next check.
    log.Clear();
    EXPECT_FALSE(network.LoadConfig(path));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "built-in defaults"));
    EXPECT_TRUE(LoadFullScreen(network, AdFormat::Interstitial, "any").ad);
    EXPECT_EQ(network.Config().latencyMs, 300);

    // Given a path, the constructor reads the file itself; a broken one leaves the status at
    // NotRequired.
    TestConsent consent(path);
    EXPECT_EQ(consent.Config().statusOnUpdate, ConsentStatus::NotRequired);
  }
}

TEST_F(ConfigFileTest, BadFieldsAreNamedAndSkipped) {
  // Bad here are a negative latency, a string where a bool belongs, the unknown key "fill", and a
  // colour component of 2. showFails and formAvailable are good and must still apply, even though
  // LoadConfig returns false.
  auto path = Write("net.json", R"({
    "latencyMs": -5,
    "adUnits": { "x": { "fills": "no", "fill": false, "showFails": true,
                        "native": { "icon": { "color": [2, 0, 0] } } } },
    "consent": { "statusOnUpdate": 7, "formAvailable": false }
  })");
  TestAdNetwork network;
  EXPECT_FALSE(network.LoadConfig(path));
  // The -5 is skipped, so the built-in 300 stays.
  EXPECT_EQ(network.Config().latencyMs, 300);
  AdUnitConfig unit = network.Config().UnitFor("x");
  EXPECT_TRUE(unit.fills);
  EXPECT_TRUE(unit.showFails) << "good fields next to bad ones still apply";
  // Warnings give the full dotted path of the field, which tells equal names in different units
  // apart.
  for (const char* field : {"latencyMs", "adUnits.x.fills", "adUnits.x.fill",
                            "adUnits.x.native.icon.color"}) {
    EXPECT_TRUE(log.Contains(LogLevel::Warning, field)) << field;
  }

  // Both services read the same file; this one takes its values from the "consent" block.
  TestConsent consent;
  EXPECT_FALSE(consent.LoadConfig(path));
  EXPECT_EQ(consent.Config().statusOnUpdate, ConsentStatus::NotRequired);
  EXPECT_FALSE(consent.Config().formAvailable);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "consent.statusOnUpdate"));
}

TEST_F(ConfigFileTest, ConfigJsonReadsBackTheSame) {
  TestAdNetwork network;
  network.SetFill("dry", false);
  network.SetShowFails("flaky", true);
  network.SetLatency(12);
  TestAdNetworkConfig config = network.Config();
  // Written with the directory in front, because a relative path would come back with the file's
  // directory added and the two texts would differ.
  config.adUnits["pics"].native.icon.path = (dir / "icon.png").string();
  config.adUnits["pics"].native.refusedRegistrations = {NativeAsset::CallToAction};
  network.SetConfig(config);

  TestAdNetwork copy;
  EXPECT_TRUE(copy.LoadConfig(Write("copy.json", network.ConfigJson())));
  // Comparing the JSON texts covers every field that ConfigJson writes without listing them here.
  EXPECT_EQ(copy.ConfigJson(), network.ConfigJson());
}

TEST_F(ConfigFileTest, ShippedConfigIsClean) {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  // Must stop the test, because building a path from a null pointer is undefined.
  ASSERT_NE(source, nullptr) << "run through ctest, which sets PITLANE_SOURCE_DIR";
  fs::path path = fs::path(source) / "data" / "ad-network.json";
  TestAdNetwork network;
  EXPECT_TRUE(network.LoadConfig(path));
  TestConsent consent;
  EXPECT_TRUE(consent.LoadConfig(path));
  // Checked after both loads, so neither service may warn about the file, including about the
  // other's part of it.
  EXPECT_TRUE(log.Lines().empty());

  AdUnitConfig unit = network.Config().UnitFor("any-unit");
  EXPECT_TRUE(unit.fills);
  EXPECT_FALSE(unit.showFails);
  EXPECT_TRUE(unit.rewardWatched);
  EXPECT_EQ(network.Config().latencyMs, 300);
}

}  // namespace
}  // namespace pl::ads
