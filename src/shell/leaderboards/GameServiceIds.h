#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pl {

class Engine;

// The game service's leaderboard and achievement identifiers, issued for the service account
// and read from data/game-services.json; the code only passes them through.
struct GameServiceIds {
  std::string leaderboard_mountain_race_times;
  std::string leaderboard_winter_race_times;
  std::string achievement_10_km;
  std::string achievement_50_km;
  std::string achievement_100_km;
  std::string achievement_500_km;
  std::string achievement_1000_km;
  std::string achievement_5000_km;

  // Where the program keeps the loaded ids among the engine's resources.
  static constexpr const char* kResourcePath = "Config/GameServiceIds";

  // A JSON object of the eight names above, each a string. A missing or mistyped entry stays
  // empty, with an error line naming `source`.
  static GameServiceIds FromJson(std::string_view text, const std::string& source);
  // Unreadable files give empty ids and an error line.
  static GameServiceIds FromFile(const std::filesystem::path& file);
  // The ids in the engine's resources; empty ones when none were loaded.
  static GameServiceIds Get(Engine& engine);
};

}  // namespace pl
