#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/common/UiIcons.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Button;
class Engine;
class GameObject;
class Image;
class Text;
class Transform;
struct Texture;

// Internal to the content libraries: the scene builders' UI pieces, laid out in canvas units
// (1280 x 720 reference) by anchor, position and size.
class UiKit {
 public:
  static GameObject* AddCanvas(Engine& e, const std::string& name, int sortingOrder = 0);
  // A layout box without a picture; a stretched one fills its parent.
  static GameObject* AddBox(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size);
  static GameObject* AddStretched(Engine& e, const std::string& name, Transform* parent);
  static GameObject* AddPanel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size, Color color);
  // A panel with its own corner rounding; returns its picture.
  static Image* AddImage(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                         Color color, float cornerRadius = 14.0f);
  static Text* AddLabel(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& text, int fontSize);
  // A button whose click calls `op` on `target` (with `arg` when given).
  static Button* AddButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                        const std::string& label, GameObject* target, const std::string& op,
                        std::optional<std::string> arg = std::nullopt);
  // A button with a bold caption of `captionSize` and no click bound yet.
  static Button* AddUnboundButton(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                                  Vec2 size, const std::string& label, int captionSize);
  static void AddEventSystem(Engine& e);

  // A control icon, tinted `color`; it lets touches through to the control under it.
  static Image* AddIcon(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                        UiIcons::Glyph glyph, Color color = {1, 1, 1, 1});
  // A driving control's face: a rounded panel with its icon ("Icon") filling most of it.
  static Image* AddControlFace(Engine& e, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                               Vec2 size, UiIcons::Glyph glyph, Color face);
  // The driving HUD's rev counter: a dial with ticks and "TachometerNeedle" (turned about its
  // base), the speed ("SpeedText", "SpeedUnit"), the gear ("GearText"), the shift bar and,
  // over it, the odometer label ("OdometerText", tagged "km_text" for the player car's odometer).
  struct Tachometer {
    Image* panel = nullptr;
    Text* speed = nullptr;
    Text* gear = nullptr;
    Image* shiftBar = nullptr;
    Image* needle = nullptr;
    Text* odometer = nullptr;
  };
  static Tachometer AddTachometer(Engine& e, Transform* parent);
  static constexpr const char* kOdometerTag = "km_text";

  // A texture that a map camera draws into.
  static std::shared_ptr<Texture> RenderTarget(const char* name, int width, int height);
  // The mini map's frame ("MiniMap") with its view ("MiniMapView") showing `texture`, which a
  // camera looking down heading backwards draws: the view turns it half round to read heading up.
  static Image* AddMiniMap(Engine& e, Transform* parent, Vec2 anchor, Vec2 position, float size,
                           std::shared_ptr<Texture> texture);

  static constexpr Vec2 kCenter{0.5f, 0.5f};
  static constexpr Vec2 kTop{0.5f, 1.0f};
  static constexpr Vec2 kBottom{0.5f, 0.0f};
  static constexpr Vec2 kLeft{0.0f, 0.5f};
  static constexpr Vec2 kRight{1.0f, 0.5f};
  static constexpr Vec2 kTopLeft{0.0f, 1.0f};
  static constexpr Vec2 kTopRight{1.0f, 1.0f};
  static constexpr Vec2 kBottomLeft{0.0f, 0.0f};
  static constexpr Vec2 kBottomRight{1.0f, 0.0f};

  static constexpr Color kPanelColor{0.08f, 0.09f, 0.11f, 0.92f};
  static constexpr Color kButtonColor{0.14f, 0.15f, 0.18f, 0.95f};
  static constexpr Color kAccentColor{0.95f, 0.62f, 0.1f, 1.0f};
};

}  // namespace pl
