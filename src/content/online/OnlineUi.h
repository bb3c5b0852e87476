/*
 * Declares the stateless factories for the online screens' UI, with the anchors and colours those
 * screens share. Callers make a canvas first and pass its transform down as the parent of the
 * other pieces.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

// Forward declarations are enough for types used here only through pointers and references. Color
// and Vec2 need their full headers, because the constants below hold them by value.
class Button;
class Engine;
class GameObject;
class Image;
class Text;
class Transform;

// Internal to pl_content_online: the online screens' UI pieces, laid out in canvas units
// (1280 x 720 reference) by anchor, position and size.
class OnlineUi {
 public:
  static GameObject* Canvas(Engine& e, const std::string& name, int sortingOrder = 0);
  static GameObject* Box(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size);
  static GameObject* Stretched(Engine& e, const std::string& name, Transform* parent);
  static Image* Panel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                      Color color, float cornerRadius = 14.0f);
  static Text* Label(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& text, int fontSize);
  // A button whose click calls `op` on `target` (with `arg` when given).
  static Button* ButtonTo(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                          const std::string& caption, GameObject* target, const std::string& op,
                          std::optional<std::string> arg = std::nullopt);

  // Anchors are fractions of the parent, with x running from left to right and y from bottom to
  // top, so the top edge is y = 1.
  static constexpr Vec2 kCenter{0.5f, 0.5f};
  static constexpr Vec2 kTop{0.5f, 1.0f};
  static constexpr Vec2 kBottom{0.5f, 0.0f};
  static constexpr Vec2 kTopLeft{0.0f, 1.0f};
  static constexpr Vec2 kTopRight{1.0f, 1.0f};
  static constexpr Vec2 kBottomLeft{0.0f, 0.0f};
  static constexpr Vec2 kBottomRight{1.0f, 0.0f};

  // The last number is the alpha: kPedalColor at 0.55 lets much more of the scene through than the
  // panels at 0.92.
  static constexpr Color kPanelColor{0.08f, 0.09f, 0.11f, 0.92f};
  static constexpr Color kButtonColor{0.14f, 0.15f, 0.18f, 0.95f};
  static constexpr Color kAccentColor{0.95f, 0.62f, 0.1f, 1.0f};
  static constexpr Color kPedalColor{0.1f, 0.11f, 0.13f, 0.55f};
};

}  // namespace pl
