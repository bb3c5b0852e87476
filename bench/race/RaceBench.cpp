// The circuit race, whole, in the game as `pitlane --headless` runs it: its SQLite store in a
// temporary folder, its platform services and the sound layer a headless run installs, started in
// the garage. Timed from loading the winter circuit (with `SpawnSinglePlayer Autopilot`, as the
// scripts and the demo drive it: the player's car on the race autopilot) to the results panel, in
// 1/60 s frames. The baseline is the same race's Bullet world stepped alone: a fresh copy of the
// scene whose vehicles get the wheel inputs the game run recorded, step for step, with no engine
// frame, no behaviours, no pose sync and no triggers. What the game does to the cars between
// steps (forces from behaviours, a car put back on the road) is not Bullet's work, so each replayed
// step starts from the moving bodies' state the game's step started from; the bench checks that
// every replayed step ends where the game's did.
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

// What the game sets on a wheel before each step.
struct WheelInput {
  float force, brake, steering;
  float radius, restLength, maxTravelCm, stiffness, compression, relaxation, maxForce, frictionSlip, rollInfluence;

  static WheelInput Of(const btWheelInfo& w) {
    return {w.m_engineForce,          w.m_brake,
            w.m_steering,             w.m_wheelsRadius,
            w.m_suspensionRestLength1, w.m_maxSuspensionTravelCm,
            w.m_suspensionStiffness,  w.m_wheelsDampingCompression,
            w.m_wheelsDampingRelaxation, w.m_maxSuspensionForce,
            w.m_frictionSlip,         w.m_rollInfluence};
  }
  void To(btRaycastVehicle& v, int wheel) const {
    btWheelInfo& w = v.getWheelInfo(wheel);
    w.m_wheelsRadius = radius;
    w.m_suspensionRestLength1 = restLength;
    w.m_maxSuspensionTravelCm = maxTravelCm;
    w.m_suspensionStiffness = stiffness;
    w.m_wheelsDampingCompression = compression;
    w.m_wheelsDampingRelaxation = relaxation;
    w.m_maxSuspensionForce = maxForce;
    w.m_frictionSlip = frictionSlip;
    w.m_rollInfluence = rollInfluence;
    v.applyEngineForce(force, wheel);
    v.setBrake(brake, wheel);
    v.setSteeringValue(steering, wheel);
  }
};

// A moving body as a step begins: after the game's pose sync and the wheels' impulses, with the
// forces of the step (gravity included).
struct BodyState {
  btTransform transform;
  btVector3 linear, angular, force, torque;

  static BodyState Of(const btRigidBody& b) {
    return {b.getWorldTransform(), b.getLinearVelocity(), b.getAngularVelocity(), b.getTotalForce(),
            b.getTotalTorque()};
  }
  void To(btRigidBody& b) const {
    b.setWorldTransform(transform);
    b.setLinearVelocity(linear);
    b.setAngularVelocity(angular);
    b.clearForces();
    b.applyCentralForce(force);
    b.applyTorque(torque);
  }
};

// The race as Bullet saw it, step by step.
struct Recording {
  int wheels = 0;   // wheels of all vehicles, inputs per step
  int bodies = 0;   // moving bodies, states per step
  std::vector<WheelInput> inputs;
  std::vector<BodyState> starts;
  std::vector<btVector3> ends;  // where each moving body was after the step
  size_t steps() const { return bodies ? starts.size() / bodies : 0; }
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

std::vector<btRigidBody*> MovingBodiesOf(btDynamicsWorld& world) {
  std::vector<btRigidBody*> out;
  btCollisionObjectArray& all = world.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i)
    if (btRigidBody* b = btRigidBody::upcast(all[i]); b && !b->isStaticOrKinematicObject()) out.push_back(b);
  return out;
}

void RecordStart(btDynamicsWorld* world, btScalar) {
  auto* rec = static_cast<Recording*>(world->getWorldUserInfo());
  for (btRigidBody* b : MovingBodiesOf(*world)) rec->starts.push_back(BodyState::Of(*b));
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
  std::string outcome;  // where the race ended: the frames, the clock and the cars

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
  // panel; with `record`, keeps every fixed step's wheel inputs and moving bodies. Returns the
  // frames run.
  int Race(Recording* record) {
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
    auto& world = pl::physics_detail::Access::World(*pl::PhysicsWorld::Of(engine));
    if (record) {
      record->wheels = 0;
      for (btRaycastVehicle* v : vehicles) record->wheels += v->getNumWheels();
      record->bodies = static_cast<int>(MovingBodiesOf(world).size());
      world.setInternalTickCallback(RecordStart, record, true);
    }
    for (; frames < kMaxFrames && !manager->resultsShown(); ++frames) {
      int before = StepsOf(engine);
      game->Step(kFrame);
      if (record && StepsOf(engine) != before) {
        if (StepsOf(engine) != before + 1) Fail("a frame ran more than one step");
        for (btRaycastVehicle* v : vehicles)
          for (int w = 0; w < v->getNumWheels(); ++w) record->inputs.push_back(WheelInput::Of(v->getWheelInfo(w)));
        for (btRigidBody* b : MovingBodiesOf(world)) record->ends.push_back(b->getWorldTransform().getOrigin());
        if (record->starts.size() != record->ends.size()) Fail("the moving bodies changed during the race");
      }
    }
    if (record) world.setInternalTickCallback(nullptr, nullptr, true);
    if (!manager->resultsShown()) Fail("the race did not reach its results panel");
    outcome = "results after " + std::to_string(frames) + " frames, race clock " + std::to_string(manager->allTime);
    for (btRaycastVehicle* v : vehicles) {
      const btVector3& o = v->getRigidBody()->getWorldTransform().getOrigin();
      char at[96];
      std::snprintf(at, sizeof at, ", a car at (%.4f, %.4f, %.4f)", o.x(), o.y(), o.z());
      outcome += at;
    }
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
  std::vector<btRigidBody*> moving;
  const BodyState* next = nullptr;  // the state the step about to run starts from
  int bodies = 0;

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
    moving = MovingBodiesOf(pl::physics_detail::Access::World(*pl::PhysicsWorld::Of(engine)));
  }

  static void StartStep(btDynamicsWorld* world, btScalar) {
    auto* self = static_cast<BulletCopy*>(world->getWorldUserInfo());
    for (btRigidBody* b : self->moving) (self->next++)->To(*b);
  }

  // Steps the Bullet world alone through the recorded race; `ends` gets where the moving bodies
  // were after each step.
  void Replay(const Recording& rec, std::vector<btVector3>& ends) {
    if (static_cast<int>(moving.size()) != rec.bodies) Fail("the copy of the race has other moving bodies");
    auto& world = pl::physics_detail::Access::World(*pl::PhysicsWorld::Of(engine));
    world.setInternalTickCallback(StartStep, this, true);
    next = rec.starts.data();
    ends.clear();
    ends.reserve(rec.ends.size());
    const WheelInput* in = rec.inputs.data();
    for (size_t step = 0, steps = rec.steps(); step < steps; ++step) {
      for (btRaycastVehicle* v : vehicles) {
        for (int w = 0; w < v->getNumWheels(); ++w, ++in) in->To(*v, w);
        v->updateVehicle(kFixed);
      }
      world.stepSimulation(kFixed, 0);
      for (btRigidBody* b : moving) ends.push_back(b->getWorldTransform().getOrigin());
    }
    world.setInternalTickCallback(nullptr, nullptr, true);
  }
};

// The farthest a replayed step ended from where the game's step did, in metres.
double Drift(const std::vector<btVector3>& game, const std::vector<btVector3>& replay) {
  if (game.size() != replay.size()) return 1e30;
  double worst = 0;
  for (size_t i = 0; i < game.size(); ++i) worst = std::max(worst, static_cast<double>((game[i] - replay[i]).length()));
  return worst;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  pl::Log::SetStderr(false);
  Recording rec;
  uint64_t framesMixed = 0;
  std::string outcome;
  {
    ShippedGame game;
    game.Race(&rec);
    framesMixed = game.framesMixed;
    outcome = game.outcome;
  }
  if (rec.wheels == 0 || rec.steps() == 0) Fail("the race has no vehicles");
  const int steps = static_cast<int>(rec.steps());
  const double bulletSimSeconds = steps * static_cast<double>(kFixed);

  // RACE_BENCH_RACES raises the count of timed races, for a profile of the race alone.
  const char* races = std::getenv("RACE_BENCH_RACES");
  const int kTimedRaces = std::max(races ? std::atoi(races) : 3, 1);
  // RACE_BENCH_ONLY=game or =bullet times one side alone, to profile it apart from the other.
  const char* only = std::getenv("RACE_BENCH_ONLY");
  const bool timeGame = !only || std::strcmp(only, "bullet") != 0;
  const bool timeBullet = !only || std::strcmp(only, "game") != 0;
  std::vector<double> gameMs, bulletMs;
  double raceSeconds = 0, drift = 0;
  std::vector<btVector3> ends;
  for (int i = 0; i < kTimedRaces; ++i) {
    if (timeGame) {
      ShippedGame game;
      auto t0 = std::chrono::steady_clock::now();
      int frames = game.Race(nullptr);
      gameMs.push_back(1000.0 * Seconds(std::chrono::steady_clock::now() - t0));
      raceSeconds = frames * static_cast<double>(kFrame);
      if (game.outcome != outcome) Fail("the same race ended otherwise: " + outcome + " / " + game.outcome);
    }
    if (timeBullet) {
      BulletCopy copy;
      auto t0 = std::chrono::steady_clock::now();
      copy.Replay(rec, ends);
      bulletMs.push_back(1000.0 * Seconds(std::chrono::steady_clock::now() - t0));
      drift = std::max(drift, Drift(rec.ends, ends));
    }
  }
  // A replay that ends its steps elsewhere than the game did is stepping some other race.
  if (timeBullet && drift > 0.01) Fail("the replayed steps ended up to " + std::to_string(drift) + " m from the game's");
  if (gameMs.empty() || bulletMs.empty()) return 0;
  std::sort(gameMs.begin(), gameMs.end());
  std::sort(bulletMs.begin(), bulletMs.end());
  double game = gameMs[gameMs.size() / 2], bullet = bulletMs[bulletMs.size() / 2];
  const std::string configuration =
      "the game as a headless run sets it up (SQLite store in a temporary folder, platform services, sound layer: " +
      std::string(framesMixed > 0 ? "mixing, " + std::to_string(framesMixed) + " frames a race" : "not mixing") +
      "), from the garage: load WinterCircuit, SpawnSinglePlayer Autopilot, 1/60 s frames to the results panel";
  std::printf("configuration: %s\n", configuration.c_str());
  std::printf("race: %.1f simulated s from the load, %d fixed steps, %d timed races (median)\n", raceSeconds, steps,
              kTimedRaces);
  std::printf("race outcome: %s\n", outcome.c_str());
  std::printf("replay: each replayed step ends within %.3g m of the game's\n", drift);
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
  pl::bench::Report({.benchmark = "race_bench",
                     .measure = "Bullet's own step, two cars on the circuit",
                     .value = 1000.0 * bullet / steps,
                     .unit = "us",
                     .goal = pl::bench::Goal::ValueAtMost(8),
                     .configuration = "the race's recorded steps replayed into its Bullet world (wheel inputs, and the moving bodies' state as each step began), 0.02 s steps"});
  return 0;
}
