#pragma once

namespace pl {

// What the last frame cost the GPU: draw calls and triangles of every camera and the UI.
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
  int uiDrawCalls = 0;
  // The frame showed exactly what the one before it showed.
  bool unchanged = false;
  // Shadow passes drawn (a shadow map that nothing moved in is kept from the frame before).
  int shadowPasses = 0;
  // Program switches and mesh and texture binds of the 3D scene (the UI's are not counted).
  int stateChanges = 0;
  // Nothing in view changed, so the scene was not drawn again (the counts are those of the last
  // frame that drew it, plus this frame's UI).
  bool sceneReused = false;
};

}  // namespace pl
