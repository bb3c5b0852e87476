#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/RectTransform.h"

namespace pl {

// The root of a UI tree. Its box is the reference resolution, scaled to the screen to fit
// (matching width and height half and half).
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280.0f, 720.0f};
  int sortingOrder = 0;
  bool enabled = true;

  float ScaleFactor(int screenWidth, int screenHeight) const;
  // Canvas units to screen pixels (origin bottom left) and back.
  Vec2 ToScreen(Vec2 canvasPoint, int screenWidth, int screenHeight) const;
  Vec2 FromScreen(Vec2 screenPoint, int screenWidth, int screenHeight) const;
};

}  // namespace pl
