#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/EngineSystem.h"
#include "platform/render/RenderStats.h"
#include "platform/render/internal/FontSet.h"
#include "platform/render/internal/GamepadEvents.h"
#include "platform/render/internal/SceneRenderer.h"
#include "platform/render/internal/UiRenderer.h"
#include "platform/render/internal/WindowEvents.h"

struct SDL_Window;

namespace pl {
class Camera;
}

namespace pl::render {

// The window's part of the frame loop: events in, then the scene drawn into an off-screen
// picture (kept for the next frame and for screenshots), shown with the UI and the
// immediate-mode pass over it.
class Renderer : public EngineSystem {
 public:
  explicit Renderer(SDL_Window* window) : window_(window), ui_(fonts_, scene_.cache()) {}
  ~Renderer() override;
  // After the GL context and Dear ImGui exist.
  bool Init(std::string* error);
  FontSet& fonts() { return fonts_; }

  // Takes every waiting window event (also called by the window's pacing).
  void PumpEvents(Engine& engine);

  void PlatformEvents(Engine& engine) override;
  void BeginRender(Engine& engine) override;
  void EndRender(Engine& engine) override;

  bool ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height);
  const RenderStats& stats() const { return stats_; }
  // True between BeginRender and EndRender of a drawn frame.
  const bool* frameOpen() const { return &inFrame_; }

 private:
  static constexpr int kPicturesAFrame = 1;  // model pictures drawn a frame beyond those on screen

  void EnsureTargets(int width, int height, int samples);
  void FreeTargets();
  void Hover(Engine& engine);
  // Draws every camera (those into textures that nothing shows are left out) into the frame.
  void DrawScene(const std::vector<Camera*>& cameras, int width, int height);

  SDL_Window* window_;
  FontSet fonts_;
  SceneRenderer scene_;
  UiRenderer ui_;
  WindowEvents events_;
  GamepadEvents pads_;
  RenderStats stats_;
  // Multisampled scene target, resolved into the frame.
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  // The last drawn scene without the UI: shown in the window under this frame's UI, and shown
  // again as it is when the next frame's scene key matches.
  GLuint frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0;
  bool sceneValid_ = false;
  uint64_t scene_key_ = 0;
  RenderStats scene_stats_;
  int width_ = 0, height_ = 0, samples_ = 0;
  bool frameReady_ = false;
  bool inFrame_ = false;
  bool reportedGlError_ = false;
  bool had_events_ = false;  // window events since the last drawn frame
  uint64_t last_frame_hash_ = 0;
  uint64_t frame_key_ = 0;  // this frame's scene key
};

}  // namespace pl::render
