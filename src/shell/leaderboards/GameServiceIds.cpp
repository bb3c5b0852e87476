/*
 * Loads the service ids from a JSON file and hands them out from the engine's resources. Problems
 * are logged and leave ids empty instead of stopping the program, so callers must expect empty
 * strings.
 */
#include "shell/leaderboards/GameServiceIds.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace pl {

GameServiceIds GameServiceIds::FromJson(std::string_view text, const std::string& source) {
  GameServiceIds ids;
  // Malformed text gives a discarded value instead of an exception, and the object check rejects
  // it.
  auto document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object()) {
    Log::Error(source + " is not a JSON object of game service ids; leaderboards and achievements get empty ids");
    return ids;
  }
  // Pairs each JSON name with the member it fills; a new id needs a row here as well as a member.
  std::pair<const char*, std::string*> fields[] = {
      {"leaderboard_mountain_race_times", &ids.leaderboard_mountain_race_times},
      {"leaderboard_winter_race_times", &ids.leaderboard_winter_race_times},
      {"achievement_10_km", &ids.achievement_10_km},
      {"achievement_50_km", &ids.achievement_50_km},
      {"achievement_100_km", &ids.achievement_100_km},
      {"achievement_500_km", &ids.achievement_500_km},
      {"achievement_1000_km", &ids.achievement_1000_km},
      {"achievement_5000_km", &ids.achievement_5000_km},
  };
  for (auto& [name, value] : fields) {
    auto it = document.find(name);
    if (it == document.end() || !it->is_string()) {
      Log::Error(source + ": \"" + name + "\" is missing or not a string; add it with the id the game service issued");
      // Goes on to the remaining names, so one bad entry costs only its own id.
      continue;
    }
    *value = it->get<std::string>();
  }
  return ids;
}

GameServiceIds GameServiceIds::FromFile(const std::filesystem::path& file) {
  auto text = ReadTextFile(file);
  if (!text) {
    Log::Error("Cannot read " + file.string() + "; leaderboards and achievements get empty ids");
    return {};
  }
  return FromJson(*text, file.string());
}

GameServiceIds GameServiceIds::Get(Engine& engine) {
  // Returns a copy, so changing it leaves the stored ids alone.
  if (auto ids = engine.resources().Load<GameServiceIds>(kResourcePath)) return *ids;
  return {};
}

}  // namespace pl
