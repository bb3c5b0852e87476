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
  void DrawLater(std::function<void(Texture&)> draw) {
    draw_ = std::move(draw);
    pending_ = static_cast<bool>(draw_);
  }
  bool Drawn() const { return !pending_ || !rgba.empty(); }
  // The pixels, drawn first if they were left for later.
  const std::vector<uint8_t>& Pixels() {
    if (pending_) {
      pending_ = false;
      if (rgba.empty()) {
        draw_(*this);
        drawnVersion_ = version;
      } else {
        draw_ = nullptr;
      }
    }
    return rgba;
  }
  // Pixels that come from elsewhere (a picture the renderer drew) and that `getBack` can fetch
  // again while they stay this version: whatever would have drawn the old ones is forgotten.
  void GetBackWith(std::function<void(Texture&)> getBack) {
    draw_ = std::move(getBack);
    pending_ = false;
    drawnVersion_ = version;
  }
  // Once the renderer holds its own copy of these pixels (this `version`), they need not stay in
  // memory if they can be had again: drawn again by what `DrawLater` left, or fetched by what
  // `GetBackWith` gave. `Pixels()` brings them back the same. Pixels changed since (a new
  // version) stay. Returns whether they went.
  bool DropPixels() {
    if (pending_ || !draw_ || drawnVersion_ != version || rgba.empty()) return false;
    std::vector<uint8_t>().swap(rgba);
    pending_ = true;
    return true;
  }

 private:
  std::function<void(Texture&)> draw_;
  bool pending_ = false;
  uint32_t drawnVersion_ = 0;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
};

}  // namespace pl
