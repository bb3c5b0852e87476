#pragma once

#include <optional>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Button;
class Engine;
class GameObject;
class Leaderboard;
class Text;
class Toggle;
class Transform;

// Internal to the tracks library: the race screens' UI pieces, laid out in canvas units
// (1280 x 720 reference) by anchor, position and size.
class TrackUi {
 public:
  static GameObject* Canvas(Engine& e, const std::string& name, int sortingOrder = 0);
  static GameObject* Panel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size, Color color);
  static Text* Label(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& text, int fontSize);
  // A button whose click calls `op` on `target` (with `arg` when given).
  static Button* ButtonTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          Vec2 size, const std::string& caption, GameObject* target, const std::string& op,
                          std::optional<std::string> arg = std::nullopt);
  // A toggle whose changes call `op` on `target` with the new state.
  static Toggle* ToggleTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          const std::string& caption, GameObject* target, const std::string& op);
  // Gas, brake, left and right pedals for touch driving.
  static void DrivingControls(Engine& e, Transform* canvas);
  static void EventSystem(Engine& e);

  // The end panel's controls, bound to the race manager on `manager`: the doubled-reward
  // button (hidden), race again, garage, the leaderboard poster posting to `leaderboardId`,
  // and the graphics toggle.
  struct EndControls {
    GameObject* doubleRewards = nullptr;
    Leaderboard* leaderboard = nullptr;
  };
  static EndControls EndButtons(Engine& e, Transform* panel, GameObject* manager, const std::string& leaderboardId);
  // A caption and a value label on one row of the end panel; returns the value label.
  static Text* EndRow(Engine& e, Transform* panel, float y, const std::string& caption, const std::string& name);

  static constexpr Color kPanelColor{0.08f, 0.09f, 0.11f, 0.92f};
  static constexpr Color kButtonColor{0.14f, 0.15f, 0.18f, 0.95f};
  static constexpr Color kAccentColor{0.95f, 0.62f, 0.1f, 1.0f};
};

}  // namespace pl
