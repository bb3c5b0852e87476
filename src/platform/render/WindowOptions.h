#pragma once

#include <string>

namespace pl {

// How the desktop window opens and runs.
struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Pitlane";
  bool vsync = true;
  // Open without showing it (checks that only read the pictures).
  bool hidden = false;
  // RunWindowed: stop after this many frames; 0 runs until the application quits.
  int frames = 0;
  // RunWindowed: write the last frame here (PNG) when the run ends.
  std::string screenshot;
  // RunWindowed: seconds of game time per frame; 0 uses the real time between frames.
  float dt = 0.0f;
};

}  // namespace pl
