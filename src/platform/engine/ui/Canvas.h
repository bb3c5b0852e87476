#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/RectTransform.h"

namespace pl {

// The root of a UI tree. The reference resolution is scaled by the smaller of the screen's two
// ratios to it, and the canvas box grows along the other axis to the screen's shape: on a wider
// phone the box is wider than the reference, so edge-anchored controls move out with the edges
// instead of falling off the screen.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280.0f, 720.0f};
  int sortingOrder = 0;
  bool enabled = true;

  float ScaleFactor(int screenWidth, int screenHeight) const;
  // The canvas box in canvas units for a screen of that size.
  Vec2 Size(int screenWidth, int screenHeight) const;
  // Canvas units to screen pixels (origin bottom left) and back.
  Vec2 ToScreen(Vec2 canvasPoint, int screenWidth, int screenHeight) const;
  Vec2 FromScreen(Vec2 screenPoint, int screenWidth, int screenHeight) const;
};

}  // namespace pl
