// The circuit race, whole, headless: both cars driven by the computer (the player's car by the
// race autopilot, on the opponent's waypoint ring through its controller inputs), from the scene load to the
// results panel, in 1/60 s frames. The baseline is the same race's Bullet world stepped alone:
// a fresh copy of the scene whose vehicles get the wheel inputs the engine run recorded, step
// for step, with no engine frame, no behaviours, no pose sync and no triggers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "TempDir.h"
#include "app/core/GameOptions.h"
#include "app/core/GameScenes.h"
#include "app/core/PlatformServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/Access.h"
#include "platform/store/MemoryStore.h"
#include "platform/vehicle/CarController.h"
#include "racing/RaceAutopilot.h"
#include "racing/RaceManager.h"
#include "support/Figures.h"

namespace {

using pl::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFixed = 0.02f;
constexpr int kMaxFrames = 60 * 600;  // a race that has not ended in ten minutes has failed

struct WheelInput {
  float force, brake, steering;
};

// One game with the shipped scenes on a memory store, the circuit race loaded and built.
struct Race {
  pl::test::TempDir data{"pl_race_bench"};
  pl::MemoryStore store;
  pl::Engine engine;
  std::unique_ptr<pl::PlatformServices> services;
  pl::RaceManager* manager = nullptr;
  pl::RaceAutopilot* pilot = nullptr;
  std::vector<btRaycastVehicle*> vehicles;

  Race() {
    engine.SetService<pl::SettingsStore>(&store);
    engine.random().Seed(7);
    pl::GameOptions options;
    options.dataDir = data.Path();
    services = std::make_unique<pl::PlatformServices>(engine, options, data.Path());
    pl::RegisterGameScenes(engine, options);
    engine.scenes().LoadScene("WinterCircuit");
    // Frames until Bullet holds the scene's bodies: the load, the build, the first fixed step.
    pl::PhysicsWorld* world = nullptr;
    for (int i = 0; i < 10 && !(world && world->stepCount() > 0); ++i) {
      engine.Frame(kFrame);
      world = pl::PhysicsWorld::Of(engine);
    }
    if (!world || world->stepCount() == 0) Fail("the circuit race did not load");
    manager = engine.Find(pl::RaceManager::kObjectName)->GetComponent<pl::RaceManager>();
    pl::GameObject* ring = engine.Find("AIWaypoints");
    if (!manager || !ring) Fail("the circuit race has no race manager or waypoints");
    for (pl::CarController* c : engine.FindObjectsOfType<pl::CarController>())
      if (c->canControl) pilot = c->gameObject()->AddComponent<pl::RaceAutopilot>();
    if (!pilot) Fail("the circuit race has no player car");
    for (pl::Rigidbody* b : engine.FindObjectsOfType<pl::Rigidbody>())
      if (btRaycastVehicle* v = pl::physics_detail::Access::Vehicle(*b)) vehicles.push_back(v);
  }

  static void Fail(const char* why) {
    std::fprintf(stderr, "race_bench: %s\n", why);
    std::exit(1);
  }

  int steps() const { return pl::PhysicsWorld::Of(engine)->stepCount(); }

  // Runs frames to the results panel; with `record`, keeps every fixed step's wheel inputs.
  // Returns the frames run.
  int RunToResults(std::vector<WheelInput>* record) {
    int frames = 0;
    for (; frames < kMaxFrames && !manager->resultsShown(); ++frames) {
      int before = steps();
      engine.Frame(kFrame);
      if (record && steps() != before)
        for (btRaycastVehicle* v : vehicles)
          for (int w = 0; w < v->getNumWheels(); ++w) {
            const btWheelInfo& wi = v->getWheelInfo(w);
            record->push_back({wi.m_engineForce, wi.m_brake, wi.m_steering});
          }
    }
    if (!manager->resultsShown()) Fail("the race did not reach its results panel");
    return frames;
  }

  // Steps the Bullet world alone through the recorded inputs.
  void ReplayOnBullet(const std::vector<WheelInput>& inputs) {
    auto& world = pl::physics_detail::Access::World(*pl::PhysicsWorld::Of(engine));
    const WheelInput* in = inputs.data();
    const WheelInput* end = in + inputs.size();
    while (in < end) {
      for (btRaycastVehicle* v : vehicles) {
        for (int w = 0; w < v->getNumWheels(); ++w, ++in) {
          v->applyEngineForce(in->force, w);
          v->setBrake(in->brake, w);
          v->setSteeringValue(in->steering, w);
        }
        v->updateVehicle(kFixed);
      }
      world.stepSimulation(kFixed, 0);
    }
  }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  pl::Log::SetStderr(false);
  std::vector<WheelInput> inputs;
  int wheels = 0;
  {
    Race race;
    for (btRaycastVehicle* v : race.vehicles) wheels += v->getNumWheels();
    race.RunToResults(&inputs);
  }
  if (wheels == 0 || inputs.empty()) Race::Fail("the race has no vehicles");
  const double bulletSimSeconds = static_cast<double>(inputs.size() / wheels) * kFixed;

  // RACE_BENCH_RACES raises the count of timed races, for a profile of the race alone.
  const char* races = std::getenv("RACE_BENCH_RACES");
  const int kTimedRaces = std::max(races ? std::atoi(races) : 3, 1);
  // RACE_BENCH_ONLY=game or =bullet times one side alone, to profile it apart from the other.
  const char* only = std::getenv("RACE_BENCH_ONLY");
  const bool timeGame = !only || std::strcmp(only, "bullet") != 0;
  const bool timeBullet = !only || std::strcmp(only, "game") != 0;
  std::vector<double> gameMs{0.0}, bulletMs{0.0};
  double raceSeconds = 0;
  for (int i = 0; i < kTimedRaces; ++i) {
    if (timeGame) {
      Race race;
      auto t0 = std::chrono::steady_clock::now();
      int frames = race.RunToResults(nullptr);
      gameMs.push_back(1000.0 * Seconds(std::chrono::steady_clock::now() - t0));
      raceSeconds = frames * static_cast<double>(kFrame);
    }
    if (timeBullet) {
      Race race;
      auto t0 = std::chrono::steady_clock::now();
      race.ReplayOnBullet(inputs);
      bulletMs.push_back(1000.0 * Seconds(std::chrono::steady_clock::now() - t0));
    }
  }
  gameMs.erase(gameMs.begin());
  bulletMs.erase(bulletMs.begin());
  if (gameMs.empty() || bulletMs.empty()) return 0;
  std::sort(gameMs.begin(), gameMs.end());
  std::sort(bulletMs.begin(), bulletMs.end());
  double game = gameMs[gameMs.size() / 2], bullet = bulletMs[bulletMs.size() / 2];
  std::printf("race: %.1f simulated s, %zu fixed steps\n", raceSeconds, inputs.size() / wheels);
  pl::bench::Report({.benchmark = "race_bench",
                     .measure = "circuit race to the results, whole game",
                     .value = game,
                     .unit = "ms",
                     .baseline = bullet,
                     .baselineName = "Bullet stepped alone",
                     .goal = pl::bench::Goal::RatioAtMost(1.2)});
  pl::bench::Report({.benchmark = "race_bench",
                     .measure = "circuit race, simulated s per wall s",
                     .value = raceSeconds / (game / 1000.0),
                     .unit = "x",
                     .baseline = bulletSimSeconds / (bullet / 1000.0),
                     .baselineName = "Bullet stepped alone",
                     .goal = pl::bench::Goal::ValueAtLeast(2000)});
  return 0;
}
