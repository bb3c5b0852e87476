#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {

// Pixels in memory (RGBA, rows top first) or a render target that a camera draws into.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  // The pixels as they stand. A generated picture may leave them undrawn (see `DrawLater`): read
  // them through `Pixels()` unless the texture is known to be filled.
  std::vector<uint8_t> rgba;
  bool renderTarget = false;
  // Tiles when sampled past 0..1 (road surfaces, facades); otherwise the edges stretch.
  bool repeat = false;
  // Bumped whenever the pixels change, so the renderer re-uploads.
  uint32_t version = 0;
  // The renderer's own handle, opaque to everyone else.
  std::shared_ptr<void> gpu;

  // Leaves the pixels to `draw`, which fills `rgba` the first time anything asks for them (the
  // renderer's upload, a reader of pixels). A headless run never shows most generated pictures,
  // so it never pays for drawing them. Width and height are set now. Pixels put into `rgba`
  // before then (a picture rendered over a placeholder) win: the pending draw is dropped.
  void DrawLater(std::function<void(Texture&)> draw) { pendingDraw_ = std::move(draw); }
  bool Drawn() const { return !pendingDraw_ || !rgba.empty(); }
  // The pixels, drawn first if they were left for later.
  const std::vector<uint8_t>& Pixels() {
    if (pendingDraw_) {
      auto draw = std::move(pendingDraw_);
      pendingDraw_ = nullptr;
      if (rgba.empty()) draw(*this);
    }
    return rgba;
  }

 private:
  std::function<void(Texture&)> pendingDraw_;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
};

}  // namespace pl
