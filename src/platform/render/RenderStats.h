#pragma once

namespace pl {

// What the last frame cost the GPU: draw calls and triangles of every camera and the UI.
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
  int uiDrawCalls = 0;
};

}  // namespace pl
