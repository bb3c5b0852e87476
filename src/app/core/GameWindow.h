#pragma once

#include <memory>
#include <string>

#include "app/core/GameOptions.h"

namespace pl {

class Engine;

// The desktop window as the program drives it. Opening it joins it to the engine's frame loop
// (window events and input at the start of a frame, drawing at its end); closing it asks the
// application to quit. The glue in src/app/window/ provides it from the render library.
class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // Waits until the next frame is due at the window's pace; returns the real seconds since the
  // previous frame.
  virtual float NextFrame() = 0;
  // Writes the last drawn frame to a PNG file; false with *error set when it can't.
  virtual bool Screenshot(const std::string& file, std::string* error) = 0;
};

// True when this build has a window (the renderer was built and its glue linked).
bool WindowBuilt();

// Opens the window. Null with *error set when there is none in this build or it can't open.
std::unique_ptr<GameWindow> OpenGameWindow(Engine& engine, const GameOptions& options, std::string* error);

}  // namespace pl
