// Opens one of the game's scenes in the window (fresh in-memory progress, the simulator's
// services), runs some frames and writes a screenshot: the pictures in docs/screenshots.
//   game_shot [--scene Garage] [--frames 60] [--out shot.png] [--hidden] [--quality N] [--studio]
//             [--press PATH@FRAME]...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/GameOptions.h"
#include "app/core/GameScenes.h"
#include "app/core/PlatformServices.h"
#include "platform/engine/Application.h"
#include "platform/engine/Random.h"
#include "render/scene/RenderTestScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Button.h"
#include "platform/render/Window.h"
#include "platform/store/MemoryStore.h"

int main(int argc, char** argv) {
  std::string scene = "Garage";
  pl::WindowOptions window;
  window.frames = 60;
  window.dt = 1.0f / 60.0f;
  std::vector<std::pair<std::string, int>> presses;
  int quality = -1;
  bool studio = false;  // the garage camera without a sky, as GarageParts suggests
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument and moves i past it. At the end of the line it gives an empty
    // string, which a numeric option then reads as 0.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--scene") scene = next();
    else if (a == "--frames") window.frames = std::atoi(next().c_str());
    else if (a == "--out") window.screenshot = next();
    else if (a == "--hidden") window.hidden = true;
    else if (a == "--studio") studio = true;
    else if (a == "--quality") quality = std::atoi(next().c_str());
    else if (a == "--press") {
      std::string p = next();
      // Splits at the last '@', so the object path may contain one itself: "Canvas/Play@30"
      // presses Canvas/Play on frame 30. An entry without '@' is dropped.
      auto at = p.rfind('@');
      if (at != std::string::npos) presses.emplace_back(p.substr(0, at), std::atoi(p.c_str() + at + 1));
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 64;
    }
  }
  // The process id keeps runs going on at the same time out of each other's directory.
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("pitlane-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);

  pl::GameOptions options;
  options.dataDir = data;
  pl::MemoryStore store;
  int code = 0;
  {
    // The inner block ends the engine and the services before the store they point to goes and
    // before their data directory is deleted.
    pl::Engine engine;
    engine.SetService<pl::SettingsStore>(&store);
    // A fixed seed makes the engine's random choices repeat from run to run.
    engine.random().Seed(7);
    pl::PlatformServices services(engine, options, data);
    pl::RegisterGameScenes(engine, options);
    pl::RenderTestScene::Register(engine);
    if (quality >= 0) engine.app().SetQualityLevel(quality);
    engine.scenes().LoadScene(scene);
    int frame = 0;
    code = pl::RunWindowed(engine, window, [&](pl::Window&) {
      // The first frame is number 1, so a press asked for at frame 0 does not happen.
      ++frame;
      // Applied on every frame, so a main camera that only appears after a change of scene gets
      // the plain background too.
      if (studio)
        if (pl::GameObject* cam = engine.Find("Main Camera"))
          if (auto* c = cam->GetComponent<pl::Camera>()) {
            c->clearToSky = false;
            c->backgroundColor = {0.045f, 0.05f, 0.06f, 1};
          }
      // Presses due on the same frame run in the order given. A path that matches no object, or an
      // object without a button, is passed over.
      for (const auto& [path, at] : presses)
        if (at == frame)
          if (pl::GameObject* go = engine.FindIncludingInactive(path))
            if (auto* b = go->GetComponent<pl::Button>()) b->Press();
      return true;
    });
  }
  std::filesystem::remove_all(data);
  return code;
}
