// Start-up, scene loads and memory.
// - In this process: the start-up's phases as the game runs them (engine, store, services,
//   content and scenes, the garage's build, its first frame), then each scene load from the
//   garage to every map and back, each to the end of the new scene's first frame.
// - The game as a process: from the spawn to the answer of its first `frames 1` (the garage's
//   first finished frame), headless and in a window, against a process that opens an empty
//   window of the same kind; then its peak memory in the garage and in every map, and its
//   memory in the garage over ten round trips to the heaviest map.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/core/GameOptions.h"
#include "app/core/GameScenes.h"
#include "app/core/PlatformServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/store/SqliteStore.h"
#include "support/Figures.h"
#if PITLANE_HAS_WINDOW
#include "platform/render/Window.h"
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kMaps[] = {"CityMap", "DesertMap", "OnlineMap", "WinterCircuit", "MountainTimeAttack", "BigScene"};
constexpr float kFrame = 1.0f / 60.0f;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Figure(const std::string& measure, double value, const char* unit, double baseline = 0,
            const std::string& baselineName = {}, pl::bench::Goal goal = {}) {
  pl::bench::Report({.benchmark = "startup_bench",
                     .measure = measure,
                     .value = value,
                     .unit = unit,
                     .baseline = baseline,
                     .baselineName = baselineName,
                     .goal = goal});
}

// The start-up of Game::Run step by step, then every scene load; all in this process.
void PhasesAndLoads() {
  pl::test::TempDir data("pl_startup_bench");
  pl::GameOptions options;
  options.dataDir = data.Path();
  std::vector<std::pair<const char*, double>> phases;
  auto t = Clock::now();
  auto lap = [&](const char* name) {
    auto now = Clock::now();
    phases.emplace_back(name, Ms(now - t));
    t = now;
  };
  auto engine = std::make_unique<pl::Engine>();
  lap("engine");
  std::string error;
  auto store = pl::SqliteStore::Open(data.Path() / "progress.db", &error);
  if (!store) {
    std::fprintf(stderr, "startup_bench: %s\n", error.c_str());
    std::exit(1);
  }
  engine->SetService<pl::SettingsStore>(store.get());
  lap("store");
  auto services = std::make_unique<pl::PlatformServices>(*engine, options, data.Path());
  lap("services");
  pl::RegisterGameScenes(*engine, options);
  lap("content and scenes");
  engine->scenes().LoadScene("Garage");
  engine->Frame(0.0f);
  store->Flush();
  lap("garage build");
  engine->Frame(kFrame);
  store->Flush();
  lap("garage first frame");
  double total = 0;
  for (auto& [name, ms] : phases) {
    Figure(std::string("start-up phase: ") + name, ms, "ms");
    total += ms;
  }
  Figure("start-up in process, to the garage's first frame", total, "ms", 0, {}, pl::bench::Goal::ValueAtMost(200));

  // A load: the switch at the end of one frame, then the new scene's first frame.
  auto load = [&](const char* scene) {
    auto t0 = Clock::now();
    engine->scenes().LoadScene(scene);
    engine->Frame(kFrame);
    engine->Frame(kFrame);
    store->Flush();
    return Ms(Clock::now() - t0);
  };
  for (int i = 0; i < 10; ++i) engine->Frame(kFrame);
  for (const char* map : kMaps) {
    Figure(std::string("load: garage to ") + map, load(map), "ms", 0, {}, pl::bench::Goal::ValueAtMost(300));
    for (int i = 0; i < 10; ++i) engine->Frame(kFrame);
    Figure(std::string("load: ") + map + " to garage", load("Garage"), "ms", 0, {}, pl::bench::Goal::ValueAtMost(300));
    for (int i = 0; i < 10; ++i) engine->Frame(kFrame);
  }
  engine->Shutdown();
}

// A child process with its standard input and output on pipes.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    for (const std::string& e : extraEnv) envText.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    started_ = Clock::now();
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~Child() {
    if (to_) fclose(to_);
    if (pid_ > 0) {
      int status = 0;
      for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    if (from_) fclose(from_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool ok() const { return pid_ > 0 && to_ && from_; }
  Clock::time_point started() const { return started_; }

  // Sends one command line and returns the answer line, or nothing when the child has gone.
  std::optional<std::string> Ask(const std::string& command) {
    std::fputs((command + "\n").c_str(), to_);
    std::fflush(to_);
    return ReadLine();
  }
  std::optional<std::string> ReadLine() {
    char buf[4096];
    if (!std::fgets(buf, sizeof buf, from_)) return std::nullopt;
    return std::string(buf);
  }

  // Kilobytes of the child's /proc status line `field` ("VmRSS", "VmHWM").
  double Kb(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1);
    return 0;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  Clock::time_point started_;
};

// Milliseconds from the spawn to the answer of the first `frames 1`, or a negative number.
double FirstFrame(Child& child) {
  if (!child.ok()) return -1;
  auto answer = child.Ask("frames 1");
  if (!answer || answer->find("error") != std::string::npos) return -1;
  return Ms(Clock::now() - child.started());
}

std::vector<std::string> Game(const pl::test::TempDir& data, bool headless) {
  std::vector<std::string> args{PITLANE_GAME_PROGRAM};
  if (headless) args.push_back("--headless");
  for (const char* a : {"--data-dir", data.Path().c_str(), "--script", "-"}) args.emplace_back(a);
  return args;
}

void Memory() {
  pl::test::TempDir data("pl_memory_bench");
  Child game(Game(data, true), {});
  if (FirstFrame(game) < 0) {
    std::fprintf(stderr, "startup_bench: the game did not start\n");
    std::exit(1);
  }
  auto run = [&](const std::string& command) {
    auto answer = game.Ask(command);
    if (!answer || answer->find("\"error\"") != std::string::npos) {
      std::fprintf(stderr, "startup_bench: '%s' failed: %s\n", command.c_str(), answer ? answer->c_str() : "no answer");
      std::exit(1);
    }
  };
  run("frames 60");
  Figure("memory: peak RSS in the garage", game.Kb("VmHWM") / 1024.0, "MB");
  double heaviest = 0;
  const char* heaviestMap = kMaps[0];
  for (const char* map : kMaps) {
    run(std::string("load ") + map);
    run("frames 60");
    double rss = game.Kb("VmRSS") / 1024.0;
    if (rss > heaviest) {
      heaviest = rss;
      heaviestMap = map;
    }
    run("load Garage");
    run("frames 30");
  }
  Figure(std::string("memory: RSS in the heaviest map (") + heaviestMap + ")", heaviest, "MB");
  Figure("memory: peak RSS over every scene", game.Kb("VmHWM") / 1024.0, "MB");
  double first = 0;
  for (int trip = 0; trip <= 10; ++trip) {
    run(std::string("load ") + heaviestMap);
    run("frames 60");
    run("load Garage");
    run("frames 60");
    if (trip == 0) first = game.Kb("VmRSS") / 1024.0;
  }
  Figure("memory: RSS in the garage after ten more round trips", game.Kb("VmRSS") / 1024.0, "MB", first,
         "after the first round trip", pl::bench::Goal::RatioAtMost(1.01));
}

#if PITLANE_HAS_WINDOW
// The baseline process: an engine with an empty window of the game's size, one drawn frame.
int EmptyWindow() {
  pl::Log::SetStderr(false);
  pl::Engine engine;
  pl::WindowOptions o;
  o.vsync = false;
  std::string error;
  auto window = pl::Window::Open(engine, o, &error);
  if (!window) return 1;
  char line[256];
  if (!std::fgets(line, sizeof line, stdin)) return 1;
  engine.Frame(kFrame);
  std::puts("{\"frames\":1}");
  std::fflush(stdout);
  while (std::fgets(line, sizeof line, stdin)) {
  }
  return 0;
}
#endif

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
#if PITLANE_HAS_WINDOW
  if (argc > 1 && std::strcmp(argv[1], "--empty-window") == 0) return EmptyWindow();
#endif
  pl::Log::SetStderr(false);
  PhasesAndLoads();
  {
    // The first launch makes the progress file; every later one opens it.
    pl::test::TempDir data("pl_startup_bench");
    for (const char* launch : {"first launch", "later launch"}) {
      Child game(Game(data, true), {});
      double ms = FirstFrame(game);
      if (ms < 0) {
        std::fprintf(stderr, "startup_bench: the game did not start headless\n");
        return 1;
      }
      Figure(std::string("start-up headless, ") + launch + ", process to the garage's first frame", ms, "ms", 0, {},
             pl::bench::Goal::ValueAtMost(200));
    }
  }
#if PITLANE_HAS_WINDOW
  if (HasDisplay()) {
    double empty = -1, windowed = -1, emptyMb = 0, windowMb = 0;
    {
      Child baseline({argv[0], "--empty-window"}, {});
      empty = FirstFrame(baseline);
      emptyMb = baseline.Kb("VmHWM") / 1024.0;
    }
    {
      pl::test::TempDir data("pl_startup_bench");
      Child game(Game(data, false), {});
      windowed = FirstFrame(game);
      // Long enough for every model picture to be drawn, one a frame.
      if (windowed > 0 && game.Ask("frames 180")) windowMb = game.Kb("VmHWM") / 1024.0;
    }
    if (empty > 0 && windowed > 0)
      Figure("start-up in a window, process to the garage's first frame", windowed, "ms", empty,
             "a process with an empty window", pl::bench::Goal::ValueAtMost(1000));
    // The empty window's share is the GL driver's and the window's own.
    if (emptyMb > 0 && windowMb > 0)
      Figure("memory: peak RSS in a window, the garage's first 3 s", windowMb, "MB", emptyMb,
             "a process with an empty window", pl::bench::Goal::ValueAtMost(150));
  } else {
    std::printf("no display: the windowed start-up is not measured (run under xvfb-run)\n");
  }
#endif
  Memory();
  return 0;
}
