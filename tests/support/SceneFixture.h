#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/store/MemoryStore.h"

namespace pl::testing {

// An engine with an in-memory store, a frozen clock at a known moment, the en_US culture in
// UTC, a seeded random source and a log capture. Step frames with Step/StepSeconds.
class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() {
    Log::SetStderr(false);
    engine.SetService<SettingsStore>(&store);
    engine.random().Seed(12345);
    engine.SetCulture(Culture("en_US", "UTC"));
    engine.clock().SetFixed(std::chrono::system_clock::time_point(std::chrono::seconds(1798000000)));
  }
  ~SceneFixture() override { Log::SetStderr(true); }

  void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
  void StepSeconds(float seconds, float dt = 1.0f / 60.0f) {
    double until = engine.time().time() + seconds;
    while (engine.time().time() < until - 1e-6) engine.Frame(dt);
  }
  // Registers a scene and loads it now (the switch happens at the end of one frame).
  void LoadNow(const std::string& name) {
    engine.scenes().LoadScene(name);
    Step();
  }

  LogCapture log;
  MemoryStore store;  // outlives the engine: destroy hooks may still write
  Engine engine;
};

}  // namespace pl::testing
