// One frame with 1,000 active behaviours, beside a loop that calls the same hooks directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

class Spinner : public pl::Behaviour {
  PL_BEHAVIOUR(Spinner)
 public:
  float angle = 0.0f;
  void Update() override { angle += 1.0f; }
  void LateUpdate() override { angle *= 0.999f; }
  void FixedUpdate() override { angle += 0.5f; }
};

constexpr int kBehaviours = 1000;
// 1/50 s frames: exactly one fixed step each, as a 50 Hz physics frame would run.
constexpr float kDt = 0.02f;

void BM_EngineFrame1000Behaviours(benchmark::State& state) {
  pl::Log::SetStderr(false);
  pl::Engine engine;
  for (int i = 0; i < kBehaviours; ++i) engine.CreateObject("S")->AddComponent<Spinner>();
  engine.Frame(kDt);
  for (auto _ : state) engine.Frame(kDt);
  state.counters["behaviours"] = kBehaviours;
}
BENCHMARK(BM_EngineFrame1000Behaviours);

void BM_BaselineDirectHookCalls(benchmark::State& state) {
  pl::Log::SetStderr(false);
  pl::Engine engine;
  std::vector<pl::Behaviour*> list;
  for (int i = 0; i < kBehaviours; ++i) list.push_back(engine.CreateObject("S")->AddComponent<Spinner>());
  for (auto _ : state) {
    for (auto* b : list) b->FixedUpdate();
    for (auto* b : list) b->Update();
    for (auto* b : list) b->LateUpdate();
    for (auto* b : list) b->OnGUI();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BaselineDirectHookCalls);

}  // namespace

BENCHMARK_MAIN();
