#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace pl {

// Everything the command line sets. To add an option: a field here and its declaration in
// AddGameOptions (GameOptions.cpp), nothing else.
struct GameOptions {
  bool headless = false;
  // Empty: PITLANE_DATA_DIR, else the default data folder.
  std::filesystem::path dataDir;
  std::string platform = "android";
  std::optional<uint32_t> seed;
  // Seconds of game time per frame when frames are stepped (headless, scripts, --frames).
  float dt = 1.0f / 60.0f;
  // Run this many frames, then exit.
  std::optional<int> frames;
  // Empty: "Garage" when the game has it, else an empty scene "Empty".
  std::string scene;
  // An automation script file, "-" for standard input; empty for none.
  std::string script;
  // Folder of the shipped catalogues and settings; empty: see ShippedDataDir.
  std::filesystem::path gameData;
  // Configuration of the built-in test-ad network; empty: the shipped ad-network.json.
  std::filesystem::path adNetwork;
  // Show the frame-rate label.
  bool fps = false;
  // The screen's size in pixels: the window's, or the simulated phone's when headless.
  int windowWidth = 1280, windowHeight = 720;
  // With a window: write the last frame of the run to this PNG (with --frames).
  std::string screenshot;
  // Write the mix of the run, in step with game time, to this WAV file; empty for none.
  std::filesystem::path audioOut;
  bool noSound = false;
  // HOST:PORT of the online map's room server; empty: PITLANE_ROOM_SERVER, else 127.0.0.1:47800.
  std::string roomServer;
};

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitCommandFailed = 1;
inline constexpr int kExitStoreUnusable = 2;
inline constexpr int kExitUsage = 64;

// Declares every option of the program on the parser, bound to the fields of `options`.
void AddGameOptions(CLI::App& app, GameOptions& options);

// Parses the command line into `options`. Returns the exit code when the program should stop
// at once: after --help (0) or a bad option (kExitUsage, with the reason on stderr).
std::optional<int> ParseGameOptions(int argc, const char* const* argv, GameOptions& options);

}  // namespace pl
