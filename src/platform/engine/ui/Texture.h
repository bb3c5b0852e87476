#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pl {

// Pixels in memory (RGBA, rows top first) or a render target that a camera draws into.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool renderTarget = false;
  // Tiles when sampled past 0..1 (road surfaces, facades); otherwise the edges stretch.
  bool repeat = false;
  // Bumped whenever the pixels change, so the renderer re-uploads.
  uint32_t version = 0;
  // The renderer's own handle, opaque to everyone else.
  std::shared_ptr<void> gpu;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
};

}  // namespace pl
