#pragma once

#include <optional>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Button;
class Engine;
class GameObject;
class Text;
class Transform;

// Internal to pl_content: the scene builders' UI pieces, laid out in canvas units
// (1280 x 720 reference) by anchor, position and size.
class UiKit {
 public:
  static GameObject* AddCanvas(Engine& e, const std::string& name, int sortingOrder = 0);
  static GameObject* AddBox(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size);
  static GameObject* AddPanel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size, Color color);
  static Text* AddLabel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& text, int fontSize);
  // A button whose click calls `op` on `target` (with `arg` when given).
  static Button* AddButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                        const std::string& label, GameObject* target, const std::string& op,
                        std::optional<std::string> arg = std::nullopt);
  static void AddEventSystem(Engine& e);

  static constexpr Color kPanelColor{0.08f, 0.09f, 0.11f, 0.92f};
  static constexpr Color kButtonColor{0.14f, 0.15f, 0.18f, 0.95f};
  static constexpr Color kAccentColor{0.95f, 0.62f, 0.1f, 1.0f};
};

}  // namespace pl
