// The window of builds with the renderer: the render library's Window behind GameWindow.
#include "app/core/GameWindow.h"
#include "platform/render/Window.h"

namespace pl {
namespace {

class RenderGameWindow : public GameWindow {
 public:
  explicit RenderGameWindow(std::unique_ptr<Window> window) : window_(std::move(window)) {}
  float NextFrame() override { return window_->NextFrame(); }
  bool Screenshot(const std::string& file, std::string* error) override { return window_->Screenshot(file, error); }

 private:
  std::unique_ptr<Window> window_;
};

}  // namespace

bool WindowBuilt() { return true; }

std::unique_ptr<GameWindow> OpenGameWindow(Engine& engine, const GameOptions& options, std::string* error) {
  WindowOptions shape;
  shape.width = options.windowWidth;
  shape.height = options.windowHeight;
  auto window = Window::Open(engine, shape, error);
  if (!window) return nullptr;
  return std::make_unique<RenderGameWindow>(std::move(window));
}

}  // namespace pl
