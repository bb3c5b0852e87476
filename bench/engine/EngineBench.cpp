// One engine frame with 1,000 and with 10,000 active behaviours, beside a loop that calls the
// same hooks directly, both timed in each iteration; and the 10,000 frame against ten times the
// 1,000 frame, which shows whether the engine's cost grows linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "support/Figures.h"

namespace {

class Spinner : public pl::Behaviour {
  PL_BEHAVIOUR(Spinner)
 public:
  float angle = 0.0f;
  void Update() override { angle += 1.0f; }
  void LateUpdate() override { angle *= 0.999f; }
  void FixedUpdate() override { angle += 0.5f; }
};

// 1/50 s frames: exactly one fixed step each, as a 50 Hz physics frame would run.
constexpr float kDt = 0.02f;
// Frames per timed batch, so that the clock reads cost nothing beside a frame.
constexpr int kBatch = 20;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Count(int n) { return n >= 1000 ? std::to_string(n / 1000) + ",000" : std::to_string(n); }

// Microseconds per frame at each behaviour count, for the growth figure.
std::map<int, double> frameMicros;

void BM_EngineFrame(benchmark::State& state) {
  const int behaviours = static_cast<int>(state.range(0));
  pl::Log::SetStderr(false);
  pl::Engine engine;
  std::vector<pl::Behaviour*> list;
  for (int i = 0; i < behaviours; ++i) list.push_back(engine.CreateObject("S")->AddComponent<Spinner>());
  engine.Frame(kDt);
  double engineTotal = 0, hooksTotal = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kBatch; ++f) engine.Frame(kDt);
    auto t1 = std::chrono::steady_clock::now();
    for (int f = 0; f < kBatch; ++f) {
      for (auto* b : list) b->FixedUpdate();
      for (auto* b : list) b->Update();
      for (auto* b : list) b->LateUpdate();
      for (auto* b : list) b->OnGUI();
      benchmark::ClobberMemory();
    }
    auto t2 = std::chrono::steady_clock::now();
    // An iteration is the whole batch, both halves, so Google Benchmark's time budget holds.
    state.SetIterationTime(Seconds(t2 - t0));
    engineTotal += Seconds(t1 - t0);
    hooksTotal += Seconds(t2 - t1);
  }
  double frames = static_cast<double>(state.iterations()) * kBatch;
  double frameUs = 1e6 * engineTotal / frames, hooksUs = 1e6 * hooksTotal / frames;
  state.counters["hooks_us"] = hooksUs;
  state.counters["engine_over_hooks"] = engineTotal / hooksTotal;
  frameMicros[behaviours] = frameUs;
  pl::bench::Report({.benchmark = "engine_bench",
                     .measure = "frame, " + Count(behaviours) + " behaviours",
                     .value = frameUs,
                     .unit = "us",
                     .baseline = hooksUs,
                     .baselineName = "hooks called directly",
                     .goal = pl::bench::Goal::RatioAtMost(1.5)});
  if (behaviours == 10000 && frameMicros.count(1000)) {
    pl::bench::Report({.benchmark = "engine_bench",
                       .measure = "growth: frame, 10,000 behaviours",
                       .value = frameUs,
                       .unit = "us",
                       .baseline = 10.0 * frameMicros[1000],
                       .baselineName = "10 x the 1,000 frame",
                       .goal = pl::bench::Goal::RatioAtMost(1.25)});
  }
}
BENCHMARK(BM_EngineFrame)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
