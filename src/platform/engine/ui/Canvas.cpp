/*
 * Converts between screen pixels and canvas units with one scale for both axes.
 */
#include "platform/engine/ui/Canvas.h"

#include <algorithm>

namespace pl {

float Canvas::ScaleFactor(int w, int h) const {
  // A zero screen size counts as 1, so the scale that Size and FromScreen divide by is not zero.
  float sx = static_cast<float>(std::max(w, 1)) / referenceResolution.x;
  float sy = static_cast<float>(std::max(h, 1)) / referenceResolution.y;
  return std::min(sx, sy);
}

Vec2 Canvas::Size(int w, int h) const {
  float s = ScaleFactor(w, h);
  // A 1600x720 screen over a 1280x720 reference scales by min(1.25, 1) = 1, so the box is
  // 1600x720.
  return {static_cast<float>(std::max(w, 1)) / s, static_cast<float>(std::max(h, 1)) / s};
}

Vec2 Canvas::ToScreen(Vec2 p, int w, int h) const { return p * ScaleFactor(w, h); }

Vec2 Canvas::FromScreen(Vec2 p, int w, int h) const { return p / ScaleFactor(w, h); }

}  // namespace pl
