#pragma once

#include <string>

union SDL_Event;

namespace pl {
class Engine;
}

namespace pl::render {

// Turns window events into the engine's: the left mouse button is finger 0 (down, drag, up), keys
// by lower-case names ("left", "space", "return", "a"), typed text, focus and minimise as the
// application's focus and pause events, closing as quit, and size changes as the screen size.
class WindowEvents {
 public:
  void Apply(const SDL_Event& event, Engine& engine);
  // Lower-case key name for an SDL key code; empty for keys without a name.
  static std::string KeyName(int sdlKey);

  bool mouseInside() const { return mouse_inside_; }

 private:
  bool held_ = false;
  bool minimised_ = false;
  bool mouse_inside_ = false;
  float last_x_ = 0.0f, last_y_ = 0.0f;
};

}  // namespace pl::render
