#pragma once

#include <memory>

namespace pl {

struct Sprite;

// Internal to the content libraries: the control icons of the UI kit, drawn in code as white
// shapes on a clear background so that an Image's colour tints them.
class UiIcons {
 public:
  enum class Glyph { ArrowLeft, ArrowRight, Brake, Gas, Handbrake, Nitro, SteeringWheel, Play, Camera, Pause, Reset };

  // A square picture of `pixels` a side (clamped to 16..512), antialiased.
  static std::shared_ptr<Sprite> Make(Glyph glyph, int pixels = 128);
  static const char* Name(Glyph glyph);
};

}  // namespace pl
