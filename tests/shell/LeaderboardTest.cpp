#include "shell/leaderboards/Leaderboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/services/LocalGameServices.h"
#include "shell/leaderboards/GameServiceIds.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

using Screen = services::LocalGameServices::Screen;

class LeaderboardTest : public SceneFixture {
 protected:
  LeaderboardTest() {
    engine.SetService<services::GameServices>(&gameServices);
    board = engine.CreateObject("Leaderboard")->AddComponent<Leaderboard>();
  }
  ~LeaderboardTest() override { engine.SetService<services::GameServices>(nullptr); }

  services::LocalGameServices gameServices{{}};
  Leaderboard* board = nullptr;
};

TEST_F(LeaderboardTest, PostsTheRaceTimeEachTimeAndThenShowsTheBoard) {
  gameServices.Authenticate([](bool) {});
  board->time = 83456;
  board->PostScore("winter");
  EXPECT_EQ(gameServices.ActiveScreen(), Screen::Leaderboards);
  gameServices.CloseScreen();
  board->PostScore("winter");
  EXPECT_EQ(gameServices.Boards().at("winter").submissions, (std::vector<std::int64_t>{83456, 83456}));
}

TEST_F(LeaderboardTest, SignedOutPostReachesNoBoardAndShowsNothing) {
  board->time = 1000;
  board->PostScore("winter");
  EXPECT_TRUE(gameServices.Boards().empty() || gameServices.Boards().at("winter").submissions.empty());
  EXPECT_EQ(gameServices.ActiveScreen(), Screen::None);
}

TEST(GameServiceIdsTest, ShippedFileHoldsEveryId) {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  LogCapture log;
  GameServiceIds ids =
      GameServiceIds::FromFile(std::filesystem::path(source ? source : PITLANE_SOURCE_DIR_BUILT) / "data/game-services.json");
  EXPECT_TRUE(log.Lines().empty());
  for (const std::string* id : {&ids.leaderboard_mountain_race_times, &ids.leaderboard_winter_race_times,
                                &ids.achievement_10_km, &ids.achievement_50_km, &ids.achievement_100_km,
                                &ids.achievement_500_km, &ids.achievement_1000_km, &ids.achievement_5000_km})
    EXPECT_FALSE(id->empty());
  EXPECT_NE(ids.leaderboard_mountain_race_times, ids.leaderboard_winter_race_times);
}

TEST(GameServiceIdsTest, BadEntriesStayEmptyWithAnErrorEach) {
  Log::SetStderr(false);
  LogCapture log;
  GameServiceIds ids = GameServiceIds::FromJson(
      R"({"leaderboard_winter_race_times": "W", "leaderboard_mountain_race_times": 7})", "ids.json");
  EXPECT_EQ(ids.leaderboard_winter_race_times, "W");
  EXPECT_EQ(ids.leaderboard_mountain_race_times, "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "leaderboard_mountain_race_times"));
  EXPECT_EQ(log.Take().size(), 7u);
  GameServiceIds none = GameServiceIds::FromJson("[1, 2", "ids.json");
  EXPECT_EQ(none.achievement_10_km, "");
  EXPECT_EQ(log.Take().size(), 1u);
  Log::SetStderr(true);
}

}  // namespace
}  // namespace pl::testing
