#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pl {

class Engine;
class GameObject;
class Transform;

// A rectangle in canvas units (x, y of the lower-left corner, y up).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// The layout box of a UI object inside its parent's box: anchors, pivot, position and size.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // The box in canvas units, from the canvas root down through the parents' rect transforms.
  Rect CanvasRect() const;
  // Fills the parent completely.
  void Stretch();
  void Set(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = {0.5f, 0.5f});
};

// A new UI object under `parent` with a rect transform anchored at `anchor`, placed at
// `position` from it and `size` large.
GameObject* CreateUiObject(Engine& engine, const std::string& name, Transform* parent, Vec2 anchor, Vec2 position,
                           Vec2 size);

}  // namespace pl
