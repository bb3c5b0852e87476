#pragma once

#include <optional>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Button;
class Engine;
class GameObject;
class Toggle;
class Transform;

// Internal to the map libraries (free roam and online): the map screens' own UI pieces, on top
// of UiKit: smaller button captions, a plain toggle and the see-through pedal colour.
class MapUi {
 public:
  // A button; with a target its click calls `op` on it (with `arg` when given).
  static Button* ButtonTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                          const std::string& caption, GameObject* target = nullptr, const std::string& op = {},
                          std::optional<std::string> arg = std::nullopt);
  // A toggle whose changes call `op` on `target` with the new state.
  static Toggle* ToggleTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                          const std::string& caption, GameObject* target, const std::string& op);

  static constexpr Color kPedalColor{0.1f, 0.11f, 0.13f, 0.55f};
};

}  // namespace pl
