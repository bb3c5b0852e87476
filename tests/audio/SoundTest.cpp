#include <gtest/gtest.h>

#include <algorithm>

#include "audio/AudioFixture.h"
#include "car/CarSound.h"
#include "car/EngineVoice.h"
#include "car/RoadSurface.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundBank.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "progress/Keys.h"
#include "progress/SoundPreference.h"

namespace pl::testing {
namespace {

class SoundTest : public AudioFixture {};

// A steady tone: what the game's mute rules and settings act on.
class Tone : public AudioStream {
 public:
  // The phase carries over from one call to the next, so consecutive blocks join without a jump.
  // The amplitude of 0.3 gives an RMS of about 0.21, comfortably over the 0.1 that the tests take
  // as audible.
  void Render(float* out, int frames, int rate) override {
    for (int i = 0; i < frames; ++i) {
      out[i] = 0.3f * std::sin(phase_);
      phase_ += 2.0f * 3.14159265f * 440.0f / static_cast<float>(rate);
    }
  }

 private:
  float phase_ = 0.0f;
};

TEST_F(SoundTest, EnginePitchFollowsRpmAtTheFiringFrequency) {
  EngineVoiceParams fourCylinder = EngineVoiceParams::ForKind(audio.bank()->Section("engines"), "sedan", 7);
  auto voice = std::make_shared<EngineVoice>(fourCylinder);
  Speaker(voice);
  struct Case {
    float rpm;
  } cases[] = {{2000.0f}, {5000.0f}};
  for (const Case& c : cases) {
    voice->SetRPM(c.rpm);
    voice->SetThrottle(1.0f);
    Listen(0.3f);  // the glide and the queued blocks settle
    std::vector<float> heard = Listen(0.25f);
    // The loudest partial is a whole multiple of the firing frequency (the exhaust pipe picks
    // which one).
    float expected = voice->FiringFrequency(c.rpm);
    float measured = DominantHz(heard, 20.0f, 1200.0f);
    float multiple = std::max(1.0f, std::round(measured / expected));
    EXPECT_NEAR(measured, multiple * expected, expected * 0.04f) << "at " << c.rpm << " rpm";
  }
}

TEST_F(SoundTest, RenderingIsTheSameEveryRun) {
  // Each call builds its own engine, so no state carries over between runs. The deduced return
  // type is a plain vector, which copies the samples out before the local engine is destroyed.
  auto render = [] {
    AudioOptions options;
    Engine e;
    AudioSystem& a = AudioSystem::Install(e, options);
    a.SetCapture(true);
    auto voice = std::make_shared<EngineVoice>(EngineVoiceParams{});
    voice->SetRPM(3000);
    voice->SetThrottle(0.7f);
    auto* s = e.CreateObject("Engine")->AddComponent<AudioSource>();
    s->stream = voice;
    s->Play();
    for (int i = 0; i < 30; ++i) e.Frame(1.0f / 60.0f);
    return a.captured();
  };
  std::vector<float> first = render();
  EXPECT_EQ(first.size(), 2u * 22050u);  // half a second of 44.1 kHz stereo
  EXPECT_EQ(first, render());
}

// Clips are rendered when first asked for: in any order they are the samples their recipes
// give, each rendered once.
TEST(SoundBankTest, ClipsAskedForInAnyOrderAreTheirRecipesSamples) {
  const nlohmann::json doc = {
      {"clips",
       {{"click", {{"parts", {{{"wave", "sine"}, {"freq", 1800}, {"length", 0.03}}}}}},
        {"burst", {{"gain", 0.8}, {"parts", {{{"wave", "noise"}, {"length", 0.05}}, {{"wave", "saw"}, {"freq", 90}, {"length", 0.04}}}}}}}}};
  const SoundBank bank = SoundBank::FromJson(doc, 22050);
  EXPECT_EQ(bank.clipCount(), 2u);
  for (const char* name : {"burst", "click"}) {
    SCOPED_TRACE(name);
    auto clip = bank.Clip(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples, SoundBank::Render(doc["clips"][name], 22050)->samples);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(bank.Clip(name), clip);
  }
  EXPECT_EQ(bank.Clip("missing"), nullptr);
}

TEST_F(SoundTest, HardCollisionSoundsWellAboveTheEngine) {
  PhysicsWorld::Install(engine);
  GameObject* cam = engine.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->transform()->localPosition = {3, 2, 6};

  GameObject* wall = engine.CreateObject("Wall");
  // The wall's near face is at z 12 - 0.5 = 11.5 and the car's nose at 7 + 2.1 = 9.1, which leaves
  // the gap of 2.4 m.
  wall->transform()->localPosition = {0, 1, 12};
  wall->AddComponent<BoxCollider>()->SetSize({20, 4, 1});

  GameObject* car = engine.CreateObject("Car");
  car->transform()->localPosition = {0, 1, 7};
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetMass(1200);
  // The scene has no ground, so with gravity the car would be falling while the engine is
  // measured.
  rb->SetUseGravity(false);
  car->AddComponent<BoxCollider>()->SetSize({1.8f, 1.2f, 4.2f});
  car->AddComponent<CarSound>()->kind = "sedan";
  Step();

  std::vector<float> engineOnly = Listen(0.5f);
  // Only the second half counts, which keeps the engine's start out of the reference level.
  float engineLevel = Rms(engineOnly, engineOnly.size() / 2);
  ASSERT_GT(engineLevel, 0.0f);

  rb->SetVelocity({0, 0, 25});  // 90 km/h into the wall, 2.4 m ahead
  // At 25 m/s the gap closes in about 0.1 s, so the impact falls well inside this stretch.
  std::vector<float> crash = Listen(0.8f);
  float loudest = 0.0f;
  const size_t window = 441;  // 10 ms
  // The loudest short window is taken because an average over the whole 0.8 s would dilute a brief
  // impact.
  for (size_t at = 0; at + window <= crash.size(); at += window) loudest = std::max(loudest, Rms(crash, at, at + window));
  EXPECT_GT(loudest, engineLevel * 3.0f);
}

TEST_F(SoundTest, MuteRulesSettingAndAdsSilenceTheMixAndRestoreIt) {
  Speaker(std::make_shared<Tone>());
  EXPECT_GT(Rms(Listen(0.3f)), 0.1f);
  Object& holder = *engine.CreateObject("Race");

  struct Case {
    const char* what;
    std::function<void()> silence, restore;
  } cases[] = {
      {"a race's world mute", [&] { audio.MuteWorld(&holder, true); }, [&] { audio.MuteWorld(&holder, false); }},
      {"Sound off",
       [&] {
         store.SetInt(keys::kSoundOff, 1);
         sound_preference::Apply(engine);
       },
       [&] {
         store.SetInt(keys::kSoundOff, 0);
         sound_preference::Apply(engine);
       }},
      {"a full-screen ad", [&] { audio.Cover(true); }, [&] { audio.Cover(false); }},
  };
  for (const Case& c : cases) {
    c.silence();
    Listen(0.6f);  // the fade
    EXPECT_EQ(Rms(Listen(0.5f)), 0.0f) << c.what;
    c.restore();
    Listen(0.6f);
    EXPECT_GT(Rms(Listen(0.3f)), 0.1f) << c.what;
  }
}

TEST_F(SoundTest, StoredVolumeScalesTheMix) {
  Speaker(std::make_shared<Tone>());
  float full = Rms(Listen(0.5f));
  store.SetFloat(keys::kSoundVolume, 0.25f);
  sound_preference::Apply(engine);
  Listen(0.6f);
  EXPECT_NEAR(Rms(Listen(0.5f)) / full, 0.25f, 0.03f);
}

TEST_F(SoundTest, ASoundIsHeardFromItsSideOfTheCamera) {
  GameObject* cam = engine.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->transform()->SetEulerAngles({0, 90, 0});  // looking along +x: +z is on the left
  GameObject* speaker = Speaker(std::make_shared<Tone>());
  auto* source = speaker->GetComponent<AudioSource>();
  // Speaker turns spatial sound off, and without it the position would not matter.
  source->spatial = true;
  struct Case {
    Vec3 at;
    bool louderOnTheRight;
  } cases[] = {{{0, 0, -3}, true}, {{0, 0, 3}, false}};
  for (const Case& c : cases) {
    speaker->transform()->localPosition = c.at;
    Listen(0.2f);
    // The capture is read directly because Listen folds both channels into one.
    audio.ClearCapture();
    StepSeconds(0.2f);
    double left = 0, right = 0;
    const std::vector<float>& st = audio.captured();
    for (size_t i = 0; i + 1 < st.size(); i += 2) {
      left += st[i] * st[i];
      right += st[i + 1] * st[i + 1];
    }
    // These are energies, so a factor of 2 is about 1.4 in amplitude. Both directions are checked
    // because a centred sound makes both comparisons false and then fails one of the two
    // expectations in either case.
    EXPECT_EQ(right > 2.0 * left, c.louderOnTheRight) << "at z " << c.at.z << ": left " << left << ", right " << right;
    EXPECT_EQ(left > 2.0 * right, !c.louderOnTheRight) << "at z " << c.at.z;
  }
}

TEST_F(SoundTest, GroundIsRoughOnlyPastTheRoadsSide) {
  auto* road = engine.CreateObject("RoadSurface")->AddComponent<RoadSurface>();
  road->centerline = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}};
  road->halfWidth = 6.0f;
  road->edge = 2.0f;
  road->closed = false;
  struct Case {
    Vec3 at;
    float rough;
  } cases[] = {
      {{50, 3, 0}, 0.0f},     // on the centre line, height ignored
      {{50, 0, 6}, 0.0f},     // at the side
      {{50, 0, -7}, 0.5f},    // half way across the edge
      {{50, 0, 20}, 1.0f},    // in the field
      {{106, 0, 50}, 0.0f},   // beside the second leg
      {{-7, 0, 0}, 0.5f},     // before the start of an open route
      {{50, 0, 50}, 1.0f},    // inside the bend: the closing leg is not road
  };
  for (const Case& c : cases)
    EXPECT_NEAR(road->RoughnessAt(c.at), c.rough, 1e-4f) << c.at.x << "," << c.at.z;
  // A kept place along the line gives the same answers, wherever it was left.
  for (size_t start : {size_t{0}, size_t{1}, RoadSurface::kNoPlace}) {
    size_t place = start;
    for (const Case& c : cases)
      EXPECT_NEAR(road->RoughnessAt(c.at, &place), c.rough, 1e-4f) << c.at.x << "," << c.at.z << " from " << start;
  }
}

// Builds on the plain scene rather than AudioFixture, because each case installs its own
// AudioSystem with its own options.
class NoDeviceTest : public SceneFixture {};

TEST_F(NoDeviceTest, GameRunsSilentlyAndSaysSoOnce) {
  AudioOptions noCard, off;
  noCard.playback = true;
  noCard.playbackDevice = "no such sound card";
  off.enabled = false;
  struct Case {
    const char* what;
    AudioOptions options;
    bool renders;
  } cases[] = {
      {"no sound card", noCard, true},
      {"sound off for the run", off, false},
  };
  for (const Case& c : cases) {
    Engine e;
    log.Clear();
    AudioSystem& a = AudioSystem::Install(e, c.options);
    EXPECT_FALSE(a.hasPlayback()) << c.what;
    auto* s = e.CreateObject("Engine")->AddComponent<AudioSource>();
    s->stream = std::make_shared<Tone>();
    s->Play();
    s->PlayOneShot(std::make_shared<AudioClip>(AudioClip{44100, std::vector<float>(100, 0.5f)}));
    AudioSystem::PlayInterface("click");
    for (int i = 0; i < 20; ++i) e.Frame(1.0f / 60.0f);
    EXPECT_EQ(a.framesRendered() > 0, c.renders) << c.what;
    int infos = 0;
    for (const LogLine& l : log.Lines()) {
      EXPECT_NE(l.level, LogLevel::Error) << c.what << ": " << l.text;
      if (l.level == LogLevel::Info && l.text.find("ound") != std::string::npos) ++infos;
    }
    EXPECT_EQ(infos, 1) << c.what;
    // Nobody hears a car without a mix: its sound switches itself off and adds nothing.
    a.SetBank(std::make_shared<SoundBank>(SoundBank::FromJson(nlohmann::json::object(), a.sampleRate())));
    GameObject* car = e.CreateObject("Car");
    auto* sound = car->AddComponent<CarSound>();
    for (int i = 0; i < 3; ++i) e.Frame(1.0f / 60.0f);
    EXPECT_EQ(sound->enabled(), c.renders) << c.what;
    EXPECT_EQ(car->GetComponent<AudioSource>() != nullptr, c.renders) << c.what;
  }
}

}  // namespace
}  // namespace pl::testing
