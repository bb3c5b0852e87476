#pragma once

#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

// Procedural textures of the world, drawn from a seed so they never change between runs. Their
// pixels are drawn when first needed (see Texture::DrawLater).
// All of them tile.
class WorldTextures {
 public:
  // A road across u (0 one edge, 1 the other) and along v: asphalt grain, a solid white line near
  // each edge and a dashed centre line, two dashes per tile.
  static std::shared_ptr<Texture> Road(Color asphalt);
  // One storey-by-bay cell of a facade: wall around a window of glass with a frame and sill;
  // `lit` windows glow warm for city blocks seen at dusk.
  static std::shared_ptr<Texture> Facade(Color wall, bool lit);
  // Soft grain, about white, that breaks up large flat ground colours.
  static std::shared_ptr<Texture> Grain(float strength);
};

}  // namespace pl
