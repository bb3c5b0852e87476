/*
 * Times one frame's worth of settings writes, flush included, against an in-memory store and then
 * an SQLite store in a temporary folder. Both runs share RunFrames, which returns mean
 * milliseconds per frame. The memory run leaves its mean in memoryFrameMs and the SQLite run
 * reports that as its baseline, so the memory benchmark has to run first.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "support/Figures.h"

namespace {

// The first launch's burst: 300 integer keys and 50 colour texts, then one end of frame.
struct Frame {
  std::vector<std::string> int_keys;
  std::vector<std::string> color_keys;

  Frame() {
    for (int car = 0; car < 50; ++car) {
      for (const char* prefix : {"bought_car_", "speed_stage_car_", "acceleration_stage_car_",
                                 "handling_stage_car_", "braking_stage_car_", "nitro_stage_car_"}) {
        int_keys.push_back(prefix + std::to_string(car));
      }
      color_keys.push_back("pait_car_" + std::to_string(car));
    }
  }

  void Write(pl::SettingsStore& store, int round) const {
    for (const std::string& key : int_keys) store.SetInt(key, round);
    // The letter moves with the round, so consecutive frames store different text: round 1 gives
    // 'B' and round 26 wraps to 'A'.
    std::string color =
        "AAAAgD8AAAA/AACAPgAAgD" + std::string(1, static_cast<char>('A' + round % 26)) + "=";
    for (const std::string& key : color_keys) store.SetString(key, color);
    store.Flush();
  }
};

// Milliseconds per frame of the memory store, the SQLite figure's baseline.
double memoryFrameMs = 0.0;

// Returns the mean milliseconds per frame.
double RunFrames(benchmark::State& state, pl::SettingsStore& store) {
  // Building the 350 key strings stays outside the timed span.
  Frame frame;
  int round = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) frame.Write(store, ++round);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  state.counters["writes"] = static_cast<double>(frame.int_keys.size() + frame.color_keys.size());
  // The floor of 1 avoids dividing by zero when no iteration ran.
  return ms / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_MemoryStoreFrame(benchmark::State& state) {
  pl::MemoryStore store;
  memoryFrameMs = RunFrames(state, store);
}

void BM_SqliteStoreFrame(benchmark::State& state) {
  // mkdtemp replaces the six X's in place, so the path must be a writable string that ends in
  // them.
  std::string dir = (std::filesystem::temp_directory_path() / "pl_store_bench_XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("could not create a temp folder");
    return;
  }
  {
    // The inner block closes the store before remove_all deletes the folder its database lives in.
    std::string error;
    auto store = pl::SqliteStore::Open(std::filesystem::path(dir) / "progress.db", &error);
    if (!store) {
      state.SkipWithError(error.c_str());
    } else {
      pl::bench::Report({.benchmark = "store_bench",
                         .measure = "350 writes and the frame's commit",
                         .value = RunFrames(state, *store),
                         .unit = "ms",
                         .baseline = memoryFrameMs,
                         .baselineName = "the memory store",
                         .goal = pl::bench::Goal::ValueAtMost(5.0)});
    }
  }
  // Also reached when the open failed, so the folder goes either way.
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_MemoryStoreFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteStoreFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
