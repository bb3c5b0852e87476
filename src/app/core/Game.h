#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/core/GameOptions.h"
#include "app/core/GameWindow.h"

namespace pl {

class Engine;
class SqliteStore;
class PlatformServices;

// The program: makes the engine, opens the store in the data folder, registers the scenes,
// starts the first scene and runs frames in the mode the options ask for.
class Game {
 public:
  explicit Game(GameOptions options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Runs the game to its end and returns the exit code. `in` is the script's input for
  // --script -, `out` takes the automation's JSON lines, `err` the program's own messages.
  int Run(std::istream& in, std::ostream& out, std::ostream& err);

  // For programs that drive the game's frames themselves (the race benchmark): sets the game up
  // as a headless run without a script does (store, services, sound layer, scenes, the start
  // scene's first frame). Returns 0, or Run's exit code for what failed. Then Step frames.
  int StartHeadless(std::ostream& err);
  // One frame of dt seconds, then the store commits what the frame wrote.
  void Step(float dt);
  Engine& engine() { return *engine_; }

 private:
  bool OpenStore(std::ostream& err);
  void StartScene();
  // The sound layer, its sounds and the player's Sound setting; false when --audio-out can't work.
  bool StartSound(std::ostream& err);
  // What every run sets up: the engine for the platform, the store and the platform services, then (after the window) the
  // sound layer, the scenes and the start scene's first frame. Each returns 0 or an exit code.
  int MakeEngine(std::ostream& err);
  int OpenServices(std::ostream& err);
  int StartWorld(std::ostream& err);

  // A folder removed with everything in it when the game ends (the demo's data folder).
  struct TemporaryFolder {
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    std::filesystem::path path;
  };

  GameOptions options_;
  // Declared before the store, so the folder goes only after the store has closed its file.
  std::unique_ptr<TemporaryFolder> demoDir_;
  // Declared before the engine so it outlives it: destroy hooks may still write.
  std::unique_ptr<SqliteStore> store_;
  std::unique_ptr<Engine> engine_;
  // After the engine: they leave its frame loop before it goes.
  std::unique_ptr<PlatformServices> services_;
  std::unique_ptr<GameWindow> window_;
};

// True when a desktop display is there to open a window on (DISPLAY or WAYLAND_DISPLAY).
bool DisplayAvailable();

}  // namespace pl
