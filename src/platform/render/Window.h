#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderStats.h"
#include "platform/render/WindowOptions.h"

namespace pl {

class Engine;

// The desktop window. Opening it joins the engine's frame loop: window events and input at the
// start of each frame, the 3D scene, UI canvases and the immediate-mode pass at its end, then the
// picture is shown. It also installs the link opener (xdg-open) and a steady real-time clock.
class Window {
 public:
  // Null with *error set when there is no display or no OpenGL 3.3.
  static std::unique_ptr<Window> Open(Engine& engine, const WindowOptions& options, std::string* error);
  // Leaves the frame loop and gives the engine back its recording GUI backend.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Waits until the next frame is due (at the application's target frame rate) and takes the
  // window's events; returns the real seconds since the previous call.
  float NextFrame();
  // The rate NextFrame paces the coming frame at: the application's target, or its idle rate
  // after a frame that showed the same picture as the one before (0: no pacing).
  int FrameRate() const;
  // Writes the last drawn frame to a PNG file; false with *error set when it can't.
  bool Screenshot(const std::string& file, std::string* error);
  // The last drawn frame, RGBA rows top first; false before the first frame.
  bool ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height);
  const RenderStats& stats() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Runs the engine in a window until the application quits, the window closes or
// `options.frames` frames have run. `afterFrame` runs after every frame (saving, scripts) and
// ends the run by returning false. Returns 0, or 1 when the window could not open or the
// screenshot could not be written (with the reason in the log).
int RunWindowed(Engine& engine, const WindowOptions& options, const std::function<bool(Window&)>& afterFrame = {});

}  // namespace pl
