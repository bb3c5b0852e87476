#include "platform/render/internal/GamepadEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace pl::render {
namespace {

constexpr SDL_GameControllerAxis kAxes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                            SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                                            SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};

// The raw range is lopsided: -32768 / 32767 falls just below -1, so the clamp brings it back.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// An empty result marks a button SDL has no name for; Apply drops it.
std::string ButtonKey(Uint8 button) {
  const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return name ? std::string("pad ") + name : std::string();
}

}  // namespace

GamepadEvents::GamepadEvents() {
  // Pads keep working while the window is not in front, as on a phone with a pad paired.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!subsystem_) Log::Warning(std::string("Game controllers are unavailable: ") + SDL_GetError());
}

GamepadEvents::~GamepadEvents() {
  // Controllers are closed before the subsystem that owns them quits.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadEvents::Open(int deviceIndex, Engine& engine) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Log::Warning(std::string("A game controller could not be opened: ") + SDL_GetError());
    return;
  }
  // The device index is only a position in SDL's current list; the instance id stays the same
  // while the pad is connected, and later events carry it.
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads_.count(id)) {
    SDL_GameControllerClose(controller);  // already open; SDL counts the second open
    return;
  }
  pads_[id].controller = controller;
  engine.input().SetPadCount(connected());
  const char* name = SDL_GameControllerName(controller);
  Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
}

void GamepadEvents::Close(int instanceId, Engine& engine) {
  auto it = pads_.find(instanceId);
  if (it == pads_.end()) return;
  Input& in = engine.input();
  // Keys are released while the entry still exists, because erasing it destroys the set being
  // walked.
  for (const std::string& key : it->second.held) in.KeyUp(key);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  in.SetPadCount(connected());
  // Axes are set by name and shared by all pads, so resting them while another pad remains would
  // wipe out its stick position.
  if (pads_.empty())
    for (SDL_GameControllerAxis axis : kAxes) in.SetPadAxis(SDL_GameControllerGetStringForAxis(axis), 0.0f);
  Log::Info("Game controller disconnected");
}

bool GamepadEvents::Apply(const SDL_Event& e, Engine& engine) {
  Input& in = engine.input();
  switch (e.type) {
    // `which` is a device index when a pad arrives but an instance id when it leaves.
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which, engine); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which, engine); return true;
    case SDL_CONTROLLERAXISMOTION: {
      // Still reported as handled, so the caller does not try the event elsewhere.
      if (!pads_.count(e.caxis.which)) return true;
      const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
      if (name) in.SetPadAxis(name, AxisValue(e.caxis.value));
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      std::string key = ButtonKey(e.cbutton.button);
      if (it == pads_.end() || key.empty()) return true;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        // A repeated press finds the key already in the set and sends nothing.
        if (it->second.held.insert(key).second) in.KeyDown(key);
      } else if (it->second.held.erase(key)) {
        in.KeyUp(key);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace pl::render
