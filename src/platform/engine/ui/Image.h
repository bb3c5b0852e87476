#pragma once

#include <memory>

#include "platform/engine/ui/Graphic.h"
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
};

}  // namespace pl
