// The circuit race, whole, in the game as `pitlane --headless` runs it: its SQLite store in a
// temporary folder, its platform services and the sound layer a headless run installs, started in
// the garage. Timed from loading the winter circuit (with `SpawnSinglePlayer Autopilot`, as the
// scripts and the demo drive it: the player's car on the race autopilot) to the results panel, in
// 1/60 s frames. The baseline is the same race's Bullet world stepped alone: a fresh copy of the
// scene whose vehicles get the wheel inputs the game run recorded, step for step, with no engine
// frame, no behaviours, no pose sync and no triggers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/core/Game.h"
#include "app/core/GameOptions.h"
#include "app/core/GameScenes.h"
#include "app/core/PlatformServices.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/Access.h"
#include "platform/store/MemoryStore.h"
#include "platform/vehicle/CarController.h"
#include "racing/RaceManager.h"
#include "racing/SpawnSinglePlayer.h"
#include "support/Figures.h"

namespace {

using pl::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFixed = 0.02f;
constexpr int kMaxFrames = 60 * 600;  // a race that has not ended in ten minutes has failed

struct WheelInput {
  float force, brake, steering;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "race_bench: %s\n", why.c_str());
  std::exit(1);
}

std::vector<btRaycastVehicle*> VehiclesOf(pl::Engine& engine) {
  std::vector<btRaycastVehicle*> out;
  for (pl::Rigidbody* b : engine.FindObjectsOfType<pl::Rigidbody>())
    if (btRaycastVehicle* v = pl::physics_detail::Access::Vehicle(*b)) out.push_back(v);
  return out;
}

int StepsOf(pl::Engine& engine) {
  pl::PhysicsWorld* world = pl::PhysicsWorld::Of(engine);
  return world ? world->stepCount() : 0;
}

// The game, headless, in the garage it starts in.
struct ShippedGame {
  pl::test::TempDir data{"pl_race_bench"};
  std::unique_ptr<pl::Game> game;
  uint64_t framesMixed = 0;

  ShippedGame() {
    pl::GameOptions options;
    options.headless = true;
    options.dataDir = data.Path();
    options.seed = 7;
    game = std::make_unique<pl::Game>(options);
    std::ostringstream err;
    if (game->StartHeadless(err) != pl::kExitOk) Fail("the game did not start: " + err.str());
  }

  // Loads the circuit, hands the player's car to the autopilot and runs frames to the results
  // panel; with `record`, keeps every fixed step's wheel inputs. Returns the frames run.
  int Race(std::vector<WheelInput>* record, int* wheels) {
    pl::Engine& engine = game->engine();
    engine.scenes().LoadScene("WinterCircuit");
    pl::SpawnSinglePlayer* spawn = nullptr;
    int frames = 0;
    for (; frames < 10 && !(spawn && spawn->spawnedCar); ++frames) {
      game->Step(kFrame);
      pl::GameObject* go = engine.Find("SpawnSinglePlayer");
      spawn = go ? go->GetComponent<pl::SpawnSinglePlayer>() : nullptr;
    }
    if (!spawn || !spawn->spawnedCar) Fail("the circuit race did not load its player's car");
    spawn->Autopilot();
    pl::GameObject* managerObject = engine.Find(pl::RaceManager::kObjectName);
    pl::RaceManager* manager = managerObject ? managerObject->GetComponent<pl::RaceManager>() : nullptr;
    if (!manager) Fail("the circuit race has no race manager");
    std::vector<btRaycastVehicle*> vehicles = VehiclesOf(engine);
    if (wheels) {
      *wheels = 0;
      for (btRaycastVehicle* v : vehicles) *wheels += v->getNumWheels();
    }
    for (; frames < kMaxFrames && !manager->resultsShown(); ++frames) {
      int before = StepsOf(engine);
      game->Step(kFrame);
      if (record && StepsOf(engine) != before)
        for (btRaycastVehicle* v : vehicles)
          for (int w = 0; w < v->getNumWheels(); ++w) {
            const btWheelInfo& wi = v->getWheelInfo(w);
            record->push_back({wi.m_engineForce, wi.m_brake, wi.m_steering});
          }
    }
    if (!manager->resultsShown()) Fail("the race did not reach its results panel");
    if (auto* sound = engine.Service<pl::AudioSystem>()) framesMixed = sound->framesRendered();
    return frames;
  }
};

// A copy of the race's world for Bullet alone: the game's scenes on a memory store, no sound,
// the circuit built and its bodies in Bullet.
struct BulletCopy {
  pl::test::TempDir data{"pl_race_bench_bullet"};
  pl::MemoryStore store;
  pl::Engine engine;
  std::unique_ptr<pl::PlatformServices> services;
  std::vector<btRaycastVehicle*> vehicles;

  BulletCopy() {
    engine.SetService<pl::SettingsStore>(&store);
    engine.random().Seed(7);
    pl::GameOptions options;
    options.dataDir = data.Path();
    services = std::make_unique<pl::PlatformServices>(engine, options, data.Path());
    pl::RegisterGameScenes(engine, options);
    engine.scenes().LoadScene("WinterCircuit");
    for (int i = 0; i < 10 && StepsOf(engine) == 0; ++i) engine.Frame(kFrame);
    if (StepsOf(engine) == 0) Fail("the circuit race did not load");
    vehicles = VehiclesOf(engine);
  }

  // Steps the Bullet world alone through the recorded inputs.
  void Replay(const std::vector<WheelInput>& inputs) {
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
  uint64_t framesMixed = 0;
  {
    ShippedGame game;
    game.Race(&inputs, &wheels);
    framesMixed = game.framesMixed;
  }
  if (wheels == 0 || inputs.empty()) Fail("the race has no vehicles");
  const double bulletSimSeconds = static_cast<double>(inputs.size() / wheels) * kFixed;

  // RACE_BENCH_RACES raises the count of timed races, for a profile of the race alone.
  const char* races = std::getenv("RACE_BENCH_RACES");
  const int kTimedRaces = std::max(races ? std::atoi(races) : 3, 1);
  // RACE_BENCH_ONLY=game or =bullet times one side alone, to profile it apart from the other.
  const char* only = std::getenv("RACE_BENCH_ONLY");
  const bool timeGame = !only || std::strcmp(only, "bullet") != 0;
  const bool timeBullet = !only || std::strcmp(only, "game") != 0;
  std::vector<double> gameMs, bulletMs;
  double raceSeconds = 0;
  for (int i = 0; i < kTimedRaces; ++i) {
    if (timeGame) {
      ShippedGame game;
      auto t0 = std::chrono::steady_clock::now();
      int frames = game.Race(nullptr, nullptr);
      gameMs.push_back(1000.0 * Seconds(std::chrono::steady_clock::now() - t0));
      raceSeconds = frames * static_cast<double>(kFrame);
    }
    if (timeBullet) {
      BulletCopy copy;
      auto t0 = std::chrono::steady_clock::now();
      copy.Replay(inputs);
      bulletMs.push_back(1000.0 * Seconds(std::chrono::steady_clock::now() - t0));
    }
  }
  if (gameMs.empty() || bulletMs.empty()) return 0;
  std::sort(gameMs.begin(), gameMs.end());
  std::sort(bulletMs.begin(), bulletMs.end());
  double game = gameMs[gameMs.size() / 2], bullet = bulletMs[bulletMs.size() / 2];
  const std::string configuration =
      "the game as a headless run sets it up (SQLite store in a temporary folder, platform services, sound layer: " +
      std::string(framesMixed > 0 ? "mixing, " + std::to_string(framesMixed) + " frames a race" : "not mixing") +
      "), from the garage: load WinterCircuit, SpawnSinglePlayer Autopilot, 1/60 s frames to the results panel";
  std::printf("configuration: %s\n", configuration.c_str());
  std::printf("race: %.1f simulated s from the load, %zu fixed steps, %d timed races (median)\n", raceSeconds,
              inputs.size() / wheels, kTimedRaces);
  pl::bench::Report({.benchmark = "race_bench",
                     .measure = "circuit race from the load to the results, shipped game",
                     .value = game,
                     .unit = "ms",
                     .baseline = bullet,
                     .baselineName = "Bullet stepped alone",
                     .configuration = configuration});
  pl::bench::Report({.benchmark = "race_bench",
                     .measure = "circuit race, simulated s per wall s, shipped game",
                     .value = raceSeconds / (game / 1000.0),
                     .unit = "x",
                     .baseline = bulletSimSeconds / (bullet / 1000.0),
                     .baselineName = "Bullet stepped alone",
                     .goal = pl::bench::Goal::ValueAtLeast(2000),
                     .configuration = configuration});
  const int steps = static_cast<int>(inputs.size() / wheels);
  pl::bench::Report({.benchmark = "race_bench",
                     .measure = "Bullet's own step, two cars on the circuit",
                     .value = 1000.0 * bullet / steps,
                     .unit = "us",
                     .goal = pl::bench::Goal::ValueAtMost(8),
                     .configuration = "the race's recorded wheel inputs replayed into its Bullet world, 0.02 s steps"});
  return 0;
}
