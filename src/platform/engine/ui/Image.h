#pragma once

#include <memory>

#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  float fillAmount = 1.0f;  // 0..1, horizontal fill from the left for Filled images
  float cornerRadius = 0.0f;  // canvas units; rounded panels
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  // The part of the texture shown, in texture units with y up; a negative width or height
  // mirrors it ({1, 1, -1, -1} turns it half round).
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace pl
