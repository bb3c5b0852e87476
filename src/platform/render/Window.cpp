#include "platform/render/Window.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdlib>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/internal/ImGuiGuiBackend.h"
#include "platform/render/internal/PngFile.h"
#include "platform/render/internal/Renderer.h"

namespace pl {

struct Window::Impl {
  Engine* engine = nullptr;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ImGuiContext* imgui = nullptr;
  bool sdlBackend = false, glBackend = false;
  // The engine is given only a raw pointer to this renderer, so it must be removed from the engine
  // before it is destroyed.
  std::unique_ptr<render::Renderer> renderer;
  uint64_t last = 0;

  // Teardown runs against the order of setup, and each step checks what was reached, so it also
  // cleans up after an Open that failed halfway. The engine lets go of the renderer and GUI
  // backend first; the window goes only after the GL context made for it.
  ~Impl() {
    if (engine) {
      engine->RemoveSystem(renderer.get());
      engine->SetGuiBackend(nullptr);
      engine->app().SetUrlOpener({});
      engine->time().useSteadyClock = false;
      engine->time().interpolation = false;
    }
    renderer.reset();
    if (glBackend) ImGui_ImplOpenGL3_Shutdown();
    if (sdlBackend) ImGui_ImplSDL2_Shutdown();
    if (imgui) ImGui::DestroyContext(imgui);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(Engine& engine, const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  // On an X display, keep SDL from probing for Wayland first (and printing about it).
  if (std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // A display that has just started (or is busy) can refuse the first connection; try a few times.
  bool video = false;
  for (int attempt = 0; attempt < 5 && !video; ++attempt) {
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video) SDL_Delay(200);
  }
  if (!video) return fail(std::string("no display for the window: ") + SDL_GetError());
  auto impl = std::make_unique<Impl>();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene has its own depth buffer; the window's buffer only takes the finished scene and
  // the UI over it.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(64, options.width), std::max(64, options.height), flags);
  if (!impl->window) return fail(std::string("the window could not open: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(impl->window, 320, 180);
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) return fail(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(impl->window, impl->context);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

  glewExperimental = GL_TRUE;
  GLenum glew = glewInit();
  // GLEW's GLX part has nothing to do on some displays; the GL entry points are loaded regardless.
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
    return fail(std::string("OpenGL functions could not be loaded: ") + reinterpret_cast<const char*>(glewGetErrorString(glew)));
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!GLEW_VERSION_3_3) return fail("the display's OpenGL is older than 3.3");

  IMGUI_CHECKVERSION();
  impl->imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  impl->renderer = std::make_unique<render::Renderer>(impl->window);
  impl->sdlBackend = ImGui_ImplSDL2_InitForOpenGL(impl->window, impl->context);
  impl->glBackend = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!impl->sdlBackend || !impl->glBackend) return fail("the UI could not start on this display");
  // The backend uploads its font atlas at four bytes a texel (and keeps that copy and the
  // one-byte one on the CPU): let it make its objects over the small built-in atlas, then give
  // the game's fonts to the GL as one channel.
  if (!ImGui_ImplOpenGL3_CreateDeviceObjects()) return fail("the UI could not start on this display");
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  io.Fonts->Clear();
  std::string warning;
  impl->renderer->fonts().Load(render::FontSet::DefaultDirectory(), &warning);
  if (!warning.empty()) Log::Warning("Window: " + warning);
  impl->renderer->fonts().Upload();
  std::string why;
  if (!impl->renderer->Init(&why)) return fail("the renderer could not start: " + why);

  impl->engine = &engine;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl->window, &w, &h);
  engine.app().screenWidth = w;
  engine.app().screenHeight = h;
  engine.time().useSteadyClock = true;
  engine.time().interpolation = true;
  engine.app().SetUrlOpener([](const std::string& url) {
    if (!SpawnDetached({"xdg-open", url})) Log::Warning("Could not start xdg-open for the link: " + url);
  });
  engine.SetGuiBackend(std::make_unique<render::ImGuiGuiBackend>(impl->renderer->fonts(), impl->renderer->frameOpen()));
  engine.AddSystem(impl->renderer.get());
  impl->last = SDL_GetPerformanceCounter();
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

float Window::NextFrame() {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  int fps = FrameRate();
  // A rate of zero or below gives a target of 0, which skips the wait.
  double target = fps > 0 ? 1.0 / fps : 0.0;
  double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - impl_->last) / freq;
  if (elapsed < target) {
    // Sleep most of the wait and spin the last millisecond, so frames land on time.
    double sleep = target - elapsed - 0.001;
    // At 60 frames per second with 5 ms gone, 10.7 ms are left to sleep, cut to 10 whole
    // milliseconds; the loop below spins through the rest.
    if (sleep > 0.0) SDL_Delay(static_cast<Uint32>(sleep * 1000.0));
    while (static_cast<double>(SDL_GetPerformanceCounter() - impl_->last) / freq < target) {
    }
  }
  uint64_t now = SDL_GetPerformanceCounter();
  double dt = static_cast<double>(now - impl_->last) / freq;
  // The same reading ends this interval and starts the next, so no time is lost between calls.
  // Events are taken after the wait, which keeps input fresh for the coming frame.
  impl_->last = now;
  impl_->renderer->PumpEvents(*impl_->engine);
  return static_cast<float>(dt);
}

int Window::FrameRate() const {
  const Application& app = impl_->engine->app();
  int fps = app.targetFrameRate;
  // The idle rate can only slow things down: with a target of 60, an idle rate of 10 applies but
  // 90 does not. An unlimited target counts as faster than any idle rate.
  if (impl_->renderer->stats().unchanged && app.idleFrameRate > 0 && (fps <= 0 || app.idleFrameRate < fps))
    fps = app.idleFrameRate;
  return fps;
}

bool Window::ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height) {
  return impl_->renderer->ReadFrame(rgba, width, height);
}

bool Window::Screenshot(const std::string& file, std::string* error) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadFrame(&rgba, &w, &h)) {
    if (error) *error = "no frame has been drawn yet";
    return false;
  }
  return render::WritePng(file, w, h, rgba, error);
}

const RenderStats& Window::stats() const { return impl_->renderer->stats(); }

int RunWindowed(Engine& engine, const WindowOptions& options, const std::function<bool(Window&)>& afterFrame) {
  std::string error;
  auto window = Window::Open(engine, options, &error);
  if (!window) {
    Log::Error("Window: " + error);
    return 1;
  }
  int frames = 0;
  while (!engine.app().quitRequested()) {
    float real = window->NextFrame();
    // A fixed options.dt makes each frame advance the engine equally, however long it really took;
    // NextFrame still does the pacing.
    engine.Frame(options.dt > 0.0f ? options.dt : real);
    ++frames;
    // Checked before the frame limit, so the callback also sees the last frame.
    if (afterFrame && !afterFrame(*window)) break;
    if (options.frames > 0 && frames >= options.frames) break;
  }
  // Taken after the loop while the window is still open, whatever ended the run. If the engine had
  // already asked to quit before the first frame, there is no picture and the result is 1.
  if (!options.screenshot.empty() && !window->Screenshot(options.screenshot, &error)) {
    Log::Error("Screenshot: " + error);
    return 1;
  }
  return 0;
}

}  // namespace pl
