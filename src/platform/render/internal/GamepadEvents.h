#pragma once

#include <map>
#include <set>
#include <string>

union SDL_Event;
struct _SDL_GameController;

namespace pl {
class Engine;
}

namespace pl::render {

// Game controllers through SDL's game controller API, into the engine's input: sticks and
// triggers as pad axes, buttons as "pad <button>" keys. Controllers plugged in later open when
// they arrive; one pulled out lets go of its buttons, and the axes fall to rest when none is left.
class GamepadEvents {
 public:
  GamepadEvents();
  ~GamepadEvents();
  GamepadEvents(const GamepadEvents&) = delete;
  GamepadEvents& operator=(const GamepadEvents&) = delete;

  // Returns true when the event was a controller's.
  bool Apply(const SDL_Event& event, Engine& engine);
  int connected() const { return static_cast<int>(pads_.size()); }

 private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    std::set<std::string> held;
  };
  void Open(int deviceIndex, Engine& engine);
  void Close(int instanceId, Engine& engine);

  bool subsystem_ = false;
  std::map<int, Pad> pads_;  // by joystick instance id
};

}  // namespace pl::render
