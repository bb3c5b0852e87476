#include "platform/engine/ui/Canvas.h"

#include <cmath>

namespace pl {

float Canvas::ScaleFactor(int w, int h) const {
  float sx = static_cast<float>(w) / referenceResolution.x;
  float sy = static_cast<float>(h) / referenceResolution.y;
  // Log-space average: the platform's "match 0.5" rule.
  return std::exp2((std::log2(sx) + std::log2(sy)) * 0.5f);
}

Vec2 Canvas::ToScreen(Vec2 p, int w, int h) const {
  float s = ScaleFactor(w, h);
  Vec2 offset{(static_cast<float>(w) - referenceResolution.x * s) * 0.5f,
              (static_cast<float>(h) - referenceResolution.y * s) * 0.5f};
  return p * s + offset;
}

Vec2 Canvas::FromScreen(Vec2 p, int w, int h) const {
  float s = ScaleFactor(w, h);
  Vec2 offset{(static_cast<float>(w) - referenceResolution.x * s) * 0.5f,
              (static_cast<float>(h) - referenceResolution.y * s) * 0.5f};
  return (p - offset) / s;
}

}  // namespace pl
