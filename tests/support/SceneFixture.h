#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/engine/Culture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/ui/Text.h"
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

  // What the player sees, by object name or path; inactive objects are found too.
  GameObject* Named(const std::string& path) { return engine.FindIncludingInactive(path); }
  // Whether the object is on screen: it and every parent are active.
  bool Shown(const std::string& path) {
    GameObject* go = Named(path);
    return go && go->activeInHierarchy();
  }
  // The text on the object or the first one below it; "<none>" when there is none.
  std::string TextOf(const std::string& path) {
    GameObject* go = Named(path);
    Text* text = go ? go->GetComponentInChildren<Text>(true) : nullptr;
    return text ? text->text : "<none>";
  }
  // How many log lines read exactly `line`.
  size_t Count(const std::string& line) const {
    size_t n = 0;
    for (const LogLine& l : log.Lines()) n += l.text == line;
    return n;
  }

  LogCapture log;
  MemoryStore store;  // outlives the engine: destroy hooks may still write
  Engine engine;
};

}  // namespace pl::testing
