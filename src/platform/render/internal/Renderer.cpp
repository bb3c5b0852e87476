#include "platform/render/internal/Renderer.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/engine/Input.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/graphics/ModelPicture.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/render/internal/RenderBuffer.h"

namespace pl::render {

// This makes OpenGL calls, so the context has to outlive the renderer.
Renderer::~Renderer() { FreeTargets(); }

bool Renderer::Init(std::string* error) { return scene_.Init(error); }

void Renderer::FreeTargets() {
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (frameFbo_) glDeleteFramebuffers(1, &frameFbo_);
  GLuint rbs[4] = {msColor_, msDepth_, frameColor_, frameDepth_};
  for (GLuint rb : rbs)
    if (rb) glDeleteRenderbuffers(1, &rb);
  msFbo_ = msColor_ = msDepth_ = frameFbo_ = frameColor_ = frameDepth_ = 0;
  sceneValid_ = false;
  width_ = height_ = samples_ = 0;
}

void Renderer::EnsureTargets(int w, int h, int samples) {
  if (w == width_ && h == height_ && samples == samples_ && frameFbo_) return;
  FreeTargets();
  width_ = w, height_ = h, samples_ = samples;
  glGenFramebuffers(1, &frameFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
  frameColor_ = AttachRenderBuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, 1, w, h);
  frameDepth_ = AttachRenderBuffer(GL_DEPTH_STENCIL_ATTACHMENT, GL_DEPTH24_STENCIL8, 1, w, h);
  if (samples > 1) {
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    msColor_ = AttachRenderBuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, samples, w, h);
    msDepth_ = AttachRenderBuffer(GL_DEPTH_STENCIL_ATTACHMENT, GL_DEPTH24_STENCIL8, samples, w, h);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glDeleteFramebuffers(1, &msFbo_);
      msFbo_ = 0;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::PumpEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // EndRender does not report a frame as unchanged after any event, even if the picture is the
    // same.
    had_events_ = true;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // ImGui sees every event; events_ gets only those that are not a controller's.
    if (!pads_.Apply(e, engine)) events_.Apply(e, engine);
  }
}

void Renderer::Hover(Engine& engine) {
  Selectable* over = nullptr;
  if (events_.mouseInside())
    if (auto* es = engine.FindObjectOfType<EventSystem>()) over = es->SelectableAt(engine.input().mousePosition());
  // Every Selectable is written, which also clears the one the mouse has left.
  for (Selectable* s : engine.FindObjectsOfType<Selectable>()) s->highlighted = (s == over);
}

void Renderer::PlatformEvents(Engine& engine) {
  PumpEvents(engine);
  Hover(engine);
}

void Renderer::DrawScene(const std::vector<Camera*>& cameras, int w, int h) {
  GLuint sceneFbo = msFbo_ ? msFbo_ : frameFbo_;
  bool screenCleared = false;
  std::vector<const Texture*> clearedTargets;
  for (Camera* c : cameras) {
    if (c->targetTexture) {
      // Set before the lookup, because TextureFor makes a framebuffer only for render targets.
      c->targetTexture->renderTarget = true;
      GpuTexture* t = scene_.cache().TextureFor(*c->targetTexture);
      if (!t || !t->framebuffer) continue;
      // Several cameras may share a texture. Only the first passes true here, so the later ones
      // add to its picture.
      bool first = std::find(clearedTargets.begin(), clearedTargets.end(), c->targetTexture.get()) == clearedTargets.end();
      if (first) clearedTargets.push_back(c->targetTexture.get());
      scene_.DrawCamera(*c, t->framebuffer, t->width, t->height, first, false);
    } else {
      scene_.DrawCamera(*c, sceneFbo, w, h, !screenCleared);
      screenCleared = true;
    }
  }
  // With no camera on the screen, the target would still show an earlier frame, so it is filled
  // with a plain colour.
  if (!screenCleared) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, w, h);
    glClearColor(0.05f, 0.055f, 0.065f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Multisampled pixels have to be resolved into the plain framebuffer before the UI is drawn
  // there or the frame is read back.
  if (msFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

void Renderer::BeginRender(Engine& engine) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return;
  Application& app = engine.app();
  app.screenWidth = w;
  app.screenHeight = h;
  const int quality = app.qualityLevel();
  // Multisampling is the costliest part under a software renderer: full at the top levels only.
  EnsureTargets(w, h, quality >= 4 ? 4 : 1);
  scene_.quality = quality;

  // The textures something on screen shows.
  std::set<const Texture*> shown;
  for (RawImage* image : engine.FindObjectsOfType<RawImage>())
    if (image->enabled && image->texture) shown.insert(image->texture.get());
  for (Image* image : engine.FindObjectsOfType<Image>())
    if (image->enabled && image->sprite && image->sprite->texture) shown.insert(image->sprite->texture.get());
  for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>())
    for (const auto& m : r->sharedMaterials)
      if (m && m->mainTexture) shown.insert(m->mainTexture.get());

  // Pictures first: their models are built and hidden before the scene is gathered. Those on
  // screen now are drawn now; the rest one a frame, so the first frame does not wait for every
  // icon of the catalogue.
  int unshown = kPicturesAFrame;
  for (const auto& pic : engine.resources().LoadAll<ModelPicture>("ModelPictures")) {
    const bool onScreen = shown.count(pic->texture.get()) > 0;
    if (pic->drawn || (!onScreen && unshown == 0)) continue;
    if (!onScreen) --unshown;
    scene_.DrawPicture(engine, pic);
  }

  scene_.BeginFrame(engine);
  std::vector<Camera*> cameras;
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->enabled) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  // A camera drawing into a texture that nothing on screen shows (a hidden big map) is skipped.

  cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                               [&](Camera* c) { return c->targetTexture && !shown.count(c->targetTexture.get()); }),
                cameras.end());
  frame_key_ = scene_.SceneKey(cameras, w, h);
  if (sceneValid_ && frame_key_ == scene_key_) {
    // Nothing in view changed: the frame still holds the last scene, shown again as it is.
    scene_.stats() = scene_stats_;
    scene_.stats().sceneReused = true;
    scene_.stats().shadowPasses = 0;
  } else {
    DrawScene(cameras, w, h);
    sceneValid_ = true;
    scene_key_ = frame_key_;
    scene_stats_ = scene_.stats();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  inFrame_ = true;
  ui_.Draw(engine, ImGui::GetBackgroundDrawList(), w, h);
}

void Renderer::EndRender(Engine&) {
  if (!inFrame_) return;
  inFrame_ = false;
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  // The scene goes to the window and the UI over it there, so the frame keeps the scene alone
  // for the next frame to show again.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  ImGui_ImplOpenGL3_RenderDrawData(data);
  SDL_GL_SwapWindow(window_);
  frameReady_ = true;
  // Said once: a driver that fails a call tends to fail it every frame.
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    if (!reportedGlError_) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%04x", err);
      Log::Warning(std::string("Renderer: OpenGL reported error ") + code + " while drawing; the picture may be incomplete");
      reportedGlError_ = true;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  stats_ = scene_.stats();
  int uiCalls = 0, uiTriangles = 0;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    uiCalls += data->CmdLists[i]->CmdBuffer.Size;
    uiTriangles += data->CmdLists[i]->IdxBuffer.Size / 3;
  }
  stats_.uiDrawCalls = uiCalls;
  stats_.drawCalls += uiCalls;
  stats_.triangles += uiTriangles;

  FrameHash hash;
  hash.Add(frame_key_);
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    hash.Add(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    for (const ImDrawCmd& cmd : list->CmdBuffer) hash.Add(cmd.TextureId);
  }
  stats_.unchanged = !had_events_ && hash.value() == last_frame_hash_;
  last_frame_hash_ = hash.value();
  had_events_ = false;
}

bool Renderer::ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!frameReady_ || !frameFbo_) return false;
  // The window's own picture is gone once shown: the last scene is put together with the last
  // frame's UI again in a target that lives only for this read.
  GLuint composed = 0, composedColor = 0;
  ImDrawData* ui = inFrame_ ? nullptr : ImGui::GetDrawData();
  if (ui && ui->TotalVtxCount > 0) {
    glGenFramebuffers(1, &composed);
    glBindFramebuffer(GL_FRAMEBUFFER, composed);
    composedColor = AttachRenderBuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, 1, width_, height_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, composed);
    glViewport(0, 0, width_, height_);
    ImGui_ImplOpenGL3_RenderDrawData(ui);
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, composed ? composed : frameFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (composed) {
    glDeleteFramebuffers(1, &composed);
    glDeleteRenderbuffers(1, &composedColor);
  }
  rgba->resize(pixels.size());
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::copy_n(&pixels[static_cast<size_t>(height_ - 1 - y) * row], row, &(*rgba)[static_cast<size_t>(y) * row]);
  // The picture is opaque even where the UI blended over it.
  for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
  *width = width_;
  *height = height_;
  return true;
}

}  // namespace pl::render
