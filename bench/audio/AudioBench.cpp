// Eight cars driving with their sounds (engine voices streamed, tyres, wind, rumble) and a
// camera following the first: the frame with the sound layer mixing beside the same frame
// without one, both timed in each iteration. The difference is what sound costs a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "car/CarSound.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundBank.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleBuilder.h"
#include "platform/vehicle/VehicleSetup.h"
#include "support/Figures.h"

namespace {

using pl::Vec3;

// Builds two scenes through one constructor, alike except that one installs the audio system and
// gives it a sound bank. Each benchmark iteration advances the quiet scene and then the loud one
// by the same number of fixed-length frames, and adds their times to separate totals. After the
// last iteration the totals become microseconds per frame for the counters and the two reports.
// Building the scenes and their first second of driving happen before any clock is read.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kBatch = 30;
constexpr int kCars = 8;
const char* kKinds[kCars] = {"hatchback", "sedan", "coupe", "muscle", "supercar", "pickup", "suv", "roadster"};

// The environment variable, when set, overrides the path compiled in.
std::filesystem::path SourceDir() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return source ? source : PITLANE_SOURCE_DIR_BUILT;
}

struct Scene {
  pl::Engine engine;
  pl::AudioSystem* audio = nullptr;
  pl::Transform* camera = nullptr;
  pl::CarController* lead = nullptr;

  // Loading failures abort, because a scene without its bank or its cars would still give a time,
  // but for the wrong work.
  explicit Scene(bool withSound) {
    pl::PhysicsWorld::Install(engine);
    if (withSound) {
      audio = &pl::AudioSystem::Install(engine);
      // The bank is loaded for the mixer's sample rate, so the audio system has to be installed
      // first.
      auto bank = pl::SoundBank::LoadFile(SourceDir() / "data/sounds.json", audio->sampleRate());
      if (!bank) std::abort();
      audio->SetBank(std::make_shared<pl::SoundBank>(std::move(*bank)));
    }
    engine.CreateObject("Ground")->AddComponent<pl::PlaneCollider>();
    auto setup = pl::VehicleSetup::LoadFile(SourceDir() / "data/vehicle/default_setup.json");
    if (!setup) std::abort();
    for (int c = 0; c < kCars; ++c) {
      auto* car = pl::VehicleBuilder::Build(engine, "Car", *setup, Vec3(c * 6.0f, 0.3f, 0.0f), pl::Quat(1, 0, 0, 0));
      car->externalController = true;
      car->gasInput = 1.0f;
      // Steering repeats over three values, 0, 0.1 and 0.2: cars 0, 3 and 6 go straight, and car 7
      // gets 0.1.
      car->steerInput = 0.1f * static_cast<float>(c % 3);
      // Both scenes get this component, so the difference between them is what the installed audio
      // system adds.
      auto* sound = car->gameObject()->AddComponent<pl::CarSound>();
      sound->kind = kKinds[c];
      sound->variant = c;
      if (!lead) lead = car;
    }
    pl::GameObject* cam = engine.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<pl::Camera>();
    camera = cam->transform();
    // One simulated second. It must come last, since Frame reads both camera and lead.
    for (int i = 0; i < 60; ++i) Frame();
  }

  void Frame() {
    // Set before the engine steps, so the camera uses the lead car's position from the previous
    // frame. The offset is in world axes and does not turn with the car.
    camera->localPosition = lead->transform()->position() + Vec3(0, 2, -6);
    engine.Frame(kDt);
  }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_EightEnginesFrame(benchmark::State& state) {
  pl::Log::SetStderr(false);
  Scene quiet(false), loud(true);
  double quietTotal = 0, loudTotal = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kBatch; ++f) quiet.Frame();
    auto t1 = std::chrono::steady_clock::now();
    for (int f = 0; f < kBatch; ++f) loud.Frame();
    auto t2 = std::chrono::steady_clock::now();
    // Google Benchmark is given only the loud batch, per frame; the quiet batch shows up in the
    // counters and reports.
    state.SetIterationTime(Seconds(t2 - t1) / kBatch);
    quietTotal += Seconds(t1 - t0);
    loudTotal += Seconds(t2 - t1);
  }
  double frames = static_cast<double>(state.iterations()) * kBatch;
  // With 30 frames, 3.0 ms quiet and 3.6 ms loud give 100 us for the quiet frame and 20 us for
  // sound.
  double quietUs = 1e6 * quietTotal / frames, soundUs = 1e6 * (loudTotal - quietTotal) / frames;
  state.counters["frame_without_sound_us"] = quietUs;
  state.counters["sound_us"] = soundUs;
  pl::bench::Report({.benchmark = "audio_bench",
                     .measure = "sound per frame, 8 cars with engines",
                     .value = soundUs,
                     .unit = "us",
                     .baseline = quietUs,
                     .baselineName = "the same frame without sound"});
  // That frame has no drawing and no game behaviours, so the share a player's frame gives to
  // sound is judged against the frame time of the game's 60 frames a second.
  pl::bench::Report({.benchmark = "audio_bench",
                     .measure = "sound per frame, 8 cars, of a 60 fps frame",
                     .value = soundUs,
                     .unit = "us",
                     .baseline = 1e6 / 60.0,
                     .baselineName = "a 1/60 s frame",
                     .goal = pl::bench::Goal::RatioAtMost(0.02)});
}
BENCHMARK(BM_EightEnginesFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
