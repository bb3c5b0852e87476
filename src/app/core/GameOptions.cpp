#include "app/core/GameOptions.h"

#include <CLI/CLI.hpp>

#include "platform/engine/Application.h"
#include "platform/net/RoomSettings.h"

namespace pl {

void AddGameOptions(CLI::App& app, GameOptions& options) {
  app.add_flag("--headless", options.headless, "Run without a window, frames as fast as they go");
  app.add_option("--data-dir", options.dataDir,
                 "Folder of the saved progress (else PITLANE_DATA_DIR, else $XDG_DATA_HOME/pitlane)")
      ->type_name("DIR");
  app.add_option("--platform", options.platform, "Platform the game believes it runs on")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            Application probe;
            if (probe.SetPlatform(name)) return {};
            return "unknown platform '" + name + "': use android, ios, linux or editor";
          },
          ""))
      ->type_name("android|ios|linux|editor")
      ->capture_default_str();
  app.add_option_function<uint32_t>(
      "--seed", [&options](const uint32_t& seed) { options.seed = seed; },
      "Seed of the random source, for runs that repeat")
      ->type_name("N");
  app.add_option("--dt", options.dt, "Seconds per frame when frames are stepped")
      ->type_name("S")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  auto* frames = app.add_option_function<int>(
      "--frames", [&options](const int& n) { options.frames = n; }, "Run N frames, then exit");
  frames->type_name("N")->check(CLI::NonNegativeNumber);
  app.add_option("--scene", options.scene,
                 "Start scene (an unknown name starts an empty scene of that name)")
      ->type_name("NAME");
  app.add_option("--script", options.script,
                 "Automation script to run, '-' for standard input (see docs/automation.md)")
      ->type_name("FILE|-")
      ->excludes(frames);
  app.add_option("--game-data", options.gameData,
                 "Folder of the shipped catalogues and settings (else PITLANE_GAME_DATA, else the source data/)")
      ->type_name("DIR");
  app.add_option("--ad-network", options.adNetwork, "Configuration of the built-in test-ad network")
      ->type_name("FILE")
      ->check(CLI::ExistingFile);
  app.add_flag("--fps", options.fps, "Show the frame-rate label");
  app.add_option("--room-server", options.roomServer, "Room server of the online map")
      ->type_name("HOST:PORT")
      ->check(CLI::Validator(
          [](std::string& address) -> std::string {
            return RoomSettings::Parse(address) ? "" : "not a HOST:PORT address: " + address;
          },
          ""));
  app.add_option("--screenshot", options.screenshot, "With a window: write the last frame to this PNG file")
      ->type_name("FILE")
      ->needs(frames);
}

std::optional<int> ParseGameOptions(int argc, const char* const* argv, GameOptions& options) {
  CLI::App app{"Pitlane: the garage-and-racing game, on the desktop as the phone simulator", "pitlane"};
  AddGameOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  return std::nullopt;
}

}  // namespace pl
