// A build without the renderer: no window, the game runs headless.
#ifndef PITLANE_WINDOW

#include "app/core/GameWindow.h"

namespace pl {

bool WindowBuilt() { return false; }

std::unique_ptr<GameWindow> OpenGameWindow(Engine& /*engine*/, const GameOptions& /*options*/, std::string* error) {
  if (error) *error = "this build has no window (configure with -DPITLANE_RENDER=ON)";
  return nullptr;
}

}  // namespace pl

#endif
