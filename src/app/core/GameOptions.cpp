#include "app/core/GameOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "platform/engine/Application.h"
#include "platform/net/RoomSettings.h"

namespace pl {
namespace {

// A validator whose message says in a few words what was given and what is allowed.
CLI::Validator Allowed(bool (*accepts)(const std::string&), std::string what) {
  // CLI11 takes an empty string from a validator as "accepted" and any other string as the error
  // message. The last argument is the validator's own description, left empty.
  return CLI::Validator(
      [accepts, what](std::string& text) -> std::string {
        return accepts(text) ? std::string{} : "'" + text + "' is not " + what;
      },
      "");
}

// strtod stops at the first character it can't use, so the end pointer must have reached the
// terminator: "0.02" passes, "0.02s" doesn't. strtod also reads "inf" and "nan", which isfinite
// turns away.
bool PositiveNumber(const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && std::isfinite(v) && v > 0;
}

// Nine digits at most keeps the value inside an int: 999999999 is below 2147483647, while ten
// digits might not fit. Signs and spaces are refused, and 0 is accepted.
bool WholeNumberFrom0(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The length limit comes first so that stoull can't overflow and throw: ten digits reach at most
// 9999999999. The range test then decides, so 4294967295 passes and 4294967296 doesn't. The empty
// test is needed because all_of is true for an empty text.
bool Seed(const std::string& text) {
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::stoull(text) <= 0xFFFFFFFFull;
}

// "WxH", each side 64 to 8192 pixels.
bool ParseSize(const std::string& text, int* width, int* height) {
  size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 4 || text.size() - x - 1 > 4) return false;
  std::string w = text.substr(0, x), h = text.substr(x + 1);
  auto digits = [](const std::string& s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  if (!digits(w) || !digits(h)) return false;
  int wi = std::stoi(w), hi = std::stoi(h);
  if (wi < 64 || hi < 64 || wi > 8192 || hi > 8192) return false;
  if (width) *width = wi;
  if (height) *height = hi;
  return true;
}

}  // namespace

void AddGameOptions(CLI::App& app, GameOptions& options) {
  app.add_flag("--headless", options.headless, "Run without a window, frames as fast as they go")->group("Running");
  app.add_option("--data-dir", options.dataDir,
                 "Folder of the saved progress (else PITLANE_DATA_DIR, else $XDG_DATA_HOME/pitlane)")
      ->type_name("DIR")
      ->group("Data");
  app.add_option("--platform", options.platform, "Platform the game believes it runs on")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            Application probe;
            if (probe.SetPlatform(name)) return {};
            return "unknown platform '" + name + "': use android, ios, linux or editor";
          },
          ""))
      ->type_name("android|ios|linux|editor")
      ->capture_default_str()
      ->group("Simulated phone");
  app.add_option_function<uint32_t>(
      "--seed", [&options](const uint32_t& seed) { options.seed = seed; },
      "Seed of the random source, for runs that repeat")
      ->type_name("N")
      ->check(Allowed(Seed, "a seed: give a whole number from 0 to 4294967295"))
      ->group("Running");
  app.add_option("--dt", options.dt, "Seconds per frame when frames are stepped")
      ->type_name("S")
      ->check(Allowed(PositiveNumber, "a number of seconds: give one above 0, such as 0.02"))
      ->capture_default_str()
      ->group("Running");
  auto* frames = app.add_option_function<int>(
      "--frames", [&options](const int& n) { options.frames = n; }, "Run N frames, then exit");
  frames->type_name("N")
      ->check(Allowed(WholeNumberFrom0, "a frame count: give a whole number, 0 or more"))
      ->group("Running");
  app.add_option("--scene", options.scene,
                 "Start scene (an unknown name starts an empty scene of that name)")
      ->type_name("NAME")
      ->group("Running");
  app.add_option("--script", options.script,
                 "Automation script to run, '-' for standard input (see docs/automation.md)")
      ->type_name("FILE|-")
      ->excludes(frames)
      ->group("Running");
  app.add_option("--game-data", options.gameData,
                 "Folder of the shipped catalogues and settings (else PITLANE_GAME_DATA, else the source data/)")
      ->type_name("DIR")
      ->group("Data");
  app.add_option("--ad-network", options.adNetwork, "Configuration of the built-in test-ad network")
      ->check(CLI::ExistingFile)
      ->type_name("FILE")
      ->group("Simulated phone");
  app.add_flag("--fps", options.fps, "Show the frame-rate label")->group("Window");
  app.add_option_function<std::string>(
         "--window",
         [&options](const std::string& size) { ParseSize(size, &options.windowWidth, &options.windowHeight); },
         "Size of the window in pixels (headless: of the simulated screen), such as 1560x720 for a 19.5:9 phone")
      ->type_name("WxH")
      ->check(Allowed([](const std::string& text) { return ParseSize(text, nullptr, nullptr); },
                      "a size: give WIDTHxHEIGHT in pixels, each 64 to 8192, such as 1280x720"))
      ->group("Window");
  app.add_option("--room-server", options.roomServer, "Room server of the online map")
      ->type_name("HOST:PORT")
      ->check(CLI::Validator(
          [](std::string& address) -> std::string {
            return RoomSettings::Parse(address) ? "" : "'" + address + "' is not a HOST:PORT address";
          },
          ""))
      ->group("Online");
  app.add_option("--screenshot", options.screenshot, "With a window: write the last frame to this PNG file")
      ->type_name("FILE")
      ->needs(frames)
      ->group("Window");
  auto* audioOut = app.add_option("--audio-out", options.audioOut, "Write the sound of the run to this WAV file (16-bit stereo)")
      ->type_name("FILE")
      ->group("Running");
  app.add_flag("--no-sound", options.noSound, "Run without the sound layer (nothing is mixed)")
      ->group("Running")
      ->excludes(audioOut);
}

std::optional<int> ParseGameOptions(int argc, const char* const* argv, GameOptions& options) {
  CLI::App app{"Pitlane: the garage-and-racing game, on the desktop as the phone simulator", "pitlane"};
  AddGameOptions(app, options);
  try {
    // CLI11 reports --help by an exception too. CallForHelp derives from ParseError, so its
    // handler has to come first.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // Some other ParseError types also mean a normal end and carry code 0; exit() prints what they
    // ask for.
    if (e.get_exit_code() == 0) {
      app.exit(e);
      return kExitOk;
    }
    // The parser's own error codes are dropped: a bad command line gives kExitUsage whatever the
    // mistake was.
    std::cerr << "pitlane: " << e.what() << " (pitlane --help lists the options)\n";
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace pl
