#pragma once

#include <iosfwd>
#include <memory>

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

  // The automation script of the demo that runs when there is no window.
  // The headless demo: the garage, the city map through the loading screen, and back.
  static constexpr const char* kHeadlessDemo =
      "scene\nframes 60\ntext Money\ncall GarageController load_scene CityMap\nwait 8\nscene\nwait 4\n"
      "press GarageButton\nwait 8\nscene\n";

 private:
  bool OpenStore(std::ostream& err);
  void StartScene();
  // One frame of dt seconds, then the store commits what the frame wrote.
  void Step(float dt);

  GameOptions options_;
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
