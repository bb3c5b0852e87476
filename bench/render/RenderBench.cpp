// The garage frame in the window under whatever GL the display has (the software renderer under
// Xvfb), beside an empty frame: the same window, a camera and nothing to draw; then each map and
// race beside the garage frame. Counters give draw calls and triangles. Needs a display: run
// under xvfb-run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/ModelPicture.h"
#include "platform/render/Window.h"
#include "support/Figures.h"

#if PITLANE_GAME_SCENES
#include "app/core/GameOptions.h"
#include "app/core/GameScenes.h"
#include "app/core/PlatformServices.h"
#include "platform/store/MemoryStore.h"
#else
#include "render/scene/RenderTestScene.h"
#endif

namespace {

// One window for a benchmark, 1280 x 720 as the game opens it.
struct Rig {
  pl::Engine engine;
  std::unique_ptr<pl::Window> window;
#if PITLANE_GAME_SCENES
  pl::MemoryStore store;
  std::filesystem::path data;
  std::unique_ptr<pl::PlatformServices> services;
#endif

  bool Open(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
      state.SkipWithError("no display: run under xvfb-run");
      return false;
    }
    pl::Log::SetStderr(false);
    pl::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    window = pl::Window::Open(engine, o, &error);
    if (!window) {
      state.SkipWithError(error.c_str());
      return false;
    }
    engine.app().targetFrameRate = 0;
    return true;
  }

  void LoadGarage() { LoadScene("Garage"); }

  void LoadScene(const char* scene) {
#if PITLANE_GAME_SCENES
    data = std::filesystem::temp_directory_path() / ("pitlane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    engine.SetService<pl::SettingsStore>(&store);
    pl::GameOptions options;
    options.dataDir = data;
    services = std::make_unique<pl::PlatformServices>(engine, options, data);
    pl::RegisterGameScenes(engine, options);
    engine.scenes().LoadScene(scene);
#else
    (void)scene;
    pl::RenderTestScene::Register(engine);
    engine.scenes().LoadScene("RenderTest");
#endif
    // The catalogue's icon pictures are left undrawn: no measured frame shows them, and drawing
    // them one a frame would fall into the timed frames (startup_bench counts them).
    for (const auto& pic : engine.resources().LoadAll<pl::ModelPicture>("ModelPictures")) pic->drawn = true;
    // Settle: the scene switch and the first uploads.
    for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
  }

  ~Rig() {
    window.reset();
#if PITLANE_GAME_SCENES
    services.reset();
    if (!data.empty()) std::filesystem::remove_all(data);
#endif
  }
};

// Milliseconds of the empty frame, the garage frame's baseline; the garage frame, the maps'.
double emptyFrameMs = 0.0;
double garageFrameMs = 0.0;

double MeanMs(benchmark::State& state, std::chrono::steady_clock::time_point t0) {
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return ms / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_EmptyFrame(benchmark::State& state) {
  Rig rig;
  if (!rig.Open(state)) return;
  pl::GameObject* cam = rig.engine.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<pl::Camera>()->clearToSky = false;
  for (int i = 0; i < 10; ++i) rig.engine.Frame(1.0f / 60.0f);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) rig.engine.Frame(1.0f / 60.0f);
  emptyFrameMs = MeanMs(state, t0);
  state.counters["draw_calls"] = rig.window->stats().drawCalls;
  state.counters["triangles"] = rig.window->stats().triangles;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GarageFrame(benchmark::State& state) {
  Rig rig;
  if (!rig.Open(state)) return;
  rig.LoadGarage();
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) rig.engine.Frame(1.0f / 60.0f);
  // The still garage shows its last scene again; the goal is on the real redraw below.
  garageFrameMs = MeanMs(state, t0);
  pl::bench::Report({.benchmark = "render_bench",
                     .measure = "garage frame, still, the last scene shown again (software GL)",
                     .value = garageFrameMs,
                     .unit = "ms",
                     .baseline = emptyFrameMs,
                     .baselineName = "an empty frame"});
  state.counters["draw_calls"] = rig.window->stats().drawCalls;
  state.counters["triangles"] = rig.window->stats().triangles;
  state.counters["cameras"] = rig.window->stats().cameras;
  state.counters["scene_reused"] = rig.window->stats().sceneReused;
}
BENCHMARK(BM_GarageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The still garage drawn for real each frame: the camera moves by a tenth of a millimetre and
// back, so the last frame cannot be shown again, while the shadow map (casters and light still)
// is not redrawn.
void BM_GarageStillRedrawn(benchmark::State& state) {
  Rig rig;
  if (!rig.Open(state)) return;
  rig.LoadGarage();
  pl::GameObject* cam = rig.engine.FindWithTag("MainCamera");
  if (!cam) {
    state.SkipWithError("the garage has no main camera");
    return;
  }
  float nudge = 1e-4f;
  int reused = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    cam->transform()->localPosition.x += (nudge = -nudge);
    rig.engine.Frame(1.0f / 60.0f);
    reused += rig.window->stats().sceneReused;
  }
  pl::bench::Report({.benchmark = "render_bench",
                     .measure = "garage frame, still, drawn again (software GL)",
                     .value = MeanMs(state, t0),
                     .unit = "ms",
                     .baseline = emptyFrameMs,
                     .baselineName = "an empty frame",
                     .goal = pl::bench::Goal::RatioAtMost(3.0)});
  state.counters["reused_frames"] = reused;
}
BENCHMARK(BM_GarageStillRedrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

#if PITLANE_GAME_SCENES
// Draw calls and state changes of one frame in every scene, after the scene has settled.
void BM_DrawCallsPerScene(benchmark::State& state) {
  Rig rig;
  if (!rig.Open(state)) return;
  rig.LoadGarage();
  for (auto _ : state) {
    for (const char* scene : {"Garage", "CityMap", "DesertMap", "OnlineMap", "WinterCircuit", "MountainTimeAttack",
                              "BigScene"}) {
      rig.engine.scenes().LoadScene(scene);
      for (int i = 0; i < 5; ++i) rig.engine.Frame(1.0f / 60.0f);
      const pl::RenderStats& stats = rig.window->stats();
      pl::bench::Report({.benchmark = "render_bench",
                         .measure = std::string("draw calls: ") + scene,
                         .value = static_cast<double>(stats.drawCalls),
                         .unit = "calls",
                         .goal = pl::bench::Goal::ValueAtMost(300)});
      pl::bench::Report({.benchmark = "render_bench",
                         .measure = std::string("state changes: ") + scene,
                         .value = static_cast<double>(stats.stateChanges),
                         .unit = "binds"});
    }
  }
}
BENCHMARK(BM_DrawCallsPerScene)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The garage while the turntable turns: every frame draws the scene (the still garage shows
// its last drawn scene again).
void BM_GarageTurningFrame(benchmark::State& state) {
  Rig rig;
  if (!rig.Open(state)) return;
  rig.LoadGarage();
  pl::GameObject* holder = rig.engine.Find("CarsCollectionHolder");
  float angle = 0.0f;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (holder) holder->transform()->SetLocalEulerAngles({0, angle += 0.5f, 0});
    rig.engine.Frame(1.0f / 60.0f);
  }
  pl::bench::Report({.benchmark = "render_bench",
                     .measure = "garage frame, turning (software GL)",
                     .value = MeanMs(state, t0),
                     .unit = "ms",
                     .baseline = emptyFrameMs,
                     .baselineName = "an empty frame",
                     .goal = pl::bench::Goal::RatioAtMost(8.0)});
  state.counters["draw_calls"] = rig.window->stats().drawCalls;
}
BENCHMARK(BM_GarageTurningFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each map and race as the player first sees it (the race intro's fly-by is left to run), its
// frame against the garage frame. The heaviest one's figures go into the table.
struct SceneFrame {
  double ms = 0.0;
  int drawCalls = 0, triangles = 0;
};
std::map<std::string, SceneFrame> sceneFrames;

void BM_SceneFrame(benchmark::State& state, const char* scene) {
  Rig rig;
  if (!rig.Open(state)) return;
  rig.LoadScene(scene);
  for (int i = 0; i < 60; ++i) rig.engine.Frame(1.0f / 60.0f);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) rig.engine.Frame(1.0f / 60.0f);
  SceneFrame f{MeanMs(state, t0), rig.window->stats().drawCalls, rig.window->stats().triangles};
  sceneFrames[scene] = f;
  state.counters["draw_calls"] = f.drawCalls;
  state.counters["ui_draw_calls"] = rig.window->stats().uiDrawCalls;
  state.counters["cameras"] = rig.window->stats().cameras;
  state.counters["triangles"] = f.triangles;
  auto heaviest = std::max_element(sceneFrames.begin(), sceneFrames.end(),
                                   [](const auto& a, const auto& b) { return a.second.ms < b.second.ms; });
  pl::bench::Report({.benchmark = "render_bench",
                     .measure = "heaviest scene frame (software GL)",
                     .value = heaviest->second.ms,
                     .unit = "ms",
                     .baseline = garageFrameMs,
                     .baselineName = "the garage frame, " + heaviest->first});
  pl::bench::Report({.benchmark = "render_bench",
                     .measure = "heaviest scene triangles",
                     .value = static_cast<double>(heaviest->second.triangles),
                     .unit = "triangles"});
}
BENCHMARK_CAPTURE(BM_SceneFrame, CityMap, "CityMap")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SceneFrame, DesertMap, "DesertMap")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SceneFrame, WinterCircuit, "WinterCircuit")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SceneFrame, MountainTimeAttack, "MountainTimeAttack")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
