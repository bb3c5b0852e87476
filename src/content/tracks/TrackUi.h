#pragma once

#include <string>

#include "platform/engine/Math.h"

namespace pl {

class Engine;
class GameObject;
class CarRecovery;
class Leaderboard;
class PauseMenu;
class Text;
class Toggle;
class Transform;

// Internal to the tracks library: the race screens' own UI pieces on top of UiKit, laid out in
// canvas units (1280 x 720 reference) by anchor, position and size.
class TrackUi {
 public:
  // A toggle with a button face and a checkmark whose changes call `op` on `target` with the new state.
  static Toggle* ToggleTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          const std::string& caption, GameObject* target, const std::string& op);
  // Gas, brake, left and right pedals for touch driving.
  static void DrivingControls(Engine& e, Transform* canvas);

  // The end panel's controls, bound to the race manager on `manager`: the doubled-reward
  // button (hidden), race again, garage, the leaderboard poster posting to `leaderboardId`,
  // and the graphics toggle.
  struct EndControls {
    GameObject* doubleRewards = nullptr;
    Leaderboard* leaderboard = nullptr;
  };
  static EndControls EndButtons(Engine& e, Transform* panel, GameObject* manager, const std::string& leaderboardId);
  // The pause button ("PauseButton") on `hud` and, on a canvas of its own over everything
  // ("PauseCanvas"), its panel ("PausePanel") with the scene's title, RESUME, RESTART and GARAGE.
  static PauseMenu* AddPause(Engine& e, Transform* hud, Vec2 anchor, Vec2 position, bool stopsTime,
                             const std::string& title);
  // The RESET button ("ResetButton") on `hud` and the recovery ("CarRecovery") it calls.
  static CarRecovery* AddRecovery(Engine& e, Transform* hud, Vec2 anchor, Vec2 position);
  // A see-through dark plate that carries HUD texts over a bright sky or snow.
  static GameObject* Plate(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size);

  // A caption and a value label on one row of the end panel; returns the value label. A
  // `counted` label counts up to each amount written into it.
  static Text* EndRow(Engine& e, Transform* panel, float y, const std::string& caption, const std::string& name,
                      bool counted = false);
  // The results: `name` is a dim cover over the whole screen (hidden), holding the centred card
  // ("EndCard", `size` large) with its centred title; returns the card.
  static Transform* EndPanel(Engine& e, const std::string& name, Vec2 size, const std::string& title,
                             GameObject** panel);
};

}  // namespace pl
