#include "platform/render/internal/WindowEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/Input.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"

namespace pl::render {

std::string WindowEvents::KeyName(int sdlKey) {
  // Copied at once, because SDL keeps the returned text valid only until the next SDL_GetKeyName
  // call.
  std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKey));
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII key names could otherwise become.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "keypad enter") return "enter";
  return name;
}

void WindowEvents::Apply(const SDL_Event& e, Engine& engine) {
  Application& app = engine.app();
  Input& in = engine.input();
  // Screen pixels with the origin at the bottom left, as touches are.
  auto point = [&](int x, int y) { return Vec2(static_cast<float>(x), static_cast<float>(app.screenHeight - y)); };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      held_ = true;
      in.SetMousePosition(point(e.button.x, e.button.y));
      in.TouchDown(0, point(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      mouse_inside_ = true;
      in.SetMousePosition(point(e.motion.x, e.motion.y));
      if (held_) in.TouchMove(0, point(e.motion.x, e.motion.y));
      // Kept in SDL's y-down form and flipped only when used, so a later flip uses the screen
      // height of that moment: y 100 at height 720 gives 620.
      last_x_ = static_cast<float>(e.motion.x), last_y_ = static_cast<float>(e.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      // A release without a held touch is dropped, for example when losing focus has already
      // lifted the finger.
      if (e.button.button != SDL_BUTTON_LEFT || !held_) break;
      held_ = false;
      in.TouchUp(0, point(e.button.x, e.button.y));
      break;
    case SDL_KEYDOWN: {
      std::string name = KeyName(e.key.keysym.sym);
      if (name.empty()) break;
      // Holding backspace keeps deleting, as it does in a phone's text field.
      if (e.key.repeat) {
        if (name == "backspace") {
          // The release before the press makes the repeat look like a fresh key press to the
          // input.
          in.KeyUp(name);
          in.KeyDown(name);
        }
        break;
      }
      in.KeyDown(name);
      break;
    }
    case SDL_KEYUP: {
      std::string name = KeyName(e.key.keysym.sym);
      if (!name.empty()) in.KeyUp(name);
      break;
    }
    case SDL_TEXTINPUT:
      in.TypeText(e.text.text);
      break;
    case SDL_QUIT:
      app.Quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: app.Quit(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!app.isFocused) engine.RaiseFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A finger that leaves with the focus is lifted where it was.
          if (held_) {
            held_ = false;
            in.TouchUp(0, Vec2(last_x_, static_cast<float>(app.screenHeight) - last_y_));
          }
          if (app.isFocused) engine.RaiseFocus(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          if (!app.isPaused) engine.RaisePause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          // Only a window that was minimised before resumes here, so being shown for the first
          // time does not touch the pause state.
          if (minimised_) {
            minimised_ = false;
            if (app.isPaused) engine.RaisePause(false);
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.window.data1 > 0 && e.window.data2 > 0) {
            app.screenWidth = e.window.data1;
            app.screenHeight = e.window.data2;
          }
          break;
        case SDL_WINDOWEVENT_LEAVE: mouse_inside_ = false; break;
        case SDL_WINDOWEVENT_ENTER: mouse_inside_ = true; break;
        default: break;
      }
      break;
    default:
      break;
  }
}

}  // namespace pl::render
