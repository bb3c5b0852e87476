#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/AudioFixture.h"
#include "car/EngineSpeed.h"
#include "car/EngineVoice.h"
#include "platform/audio/AudioClip.h"

namespace pl::testing {
namespace {

constexpr int kRate = 44100;

// A voice rendered straight, without the mixer: `seconds` at a steady RPM and throttle, after
// a settling half second.
std::vector<float> Steady(EngineVoice& v, float rpm, float throttle, float seconds) {
  v.SetRPM(rpm);
  v.SetThrottle(throttle);
  std::vector<float> out(static_cast<size_t>((seconds + 0.5f) * kRate));
  for (size_t i = 0; i < out.size(); i += 512) v.Render(out.data() + i, static_cast<int>(std::min<size_t>(512, out.size() - i)), kRate);
  out.erase(out.begin(), out.begin() + kRate / 2);
  return out;
}

double PowerAt(const std::vector<float>& s, double hz) {
  double w = 2.0 * M_PI * hz / kRate, c = 2.0 * std::cos(w), s1 = 0, s2 = 0;
  for (float x : s) {
    double s0 = x + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / (static_cast<double>(s.size()) * s.size());
}

// Power-weighted mean frequency, 30 Hz to 8 kHz, over every bin of the signal's own spectrum.
double Centroid(const std::vector<float>& s) {
  double num = 0, den = 0;
  double bin = static_cast<double>(kRate) / static_cast<double>(s.size());
  for (double f = std::ceil(30.0 / bin) * bin; f < 8000; f += bin) {
    double p = PowerAt(s, f);
    num += p * f;
    den += p;
  }
  return num / den;
}

class EngineSoundTest : public AudioFixture {
 protected:
  EngineVoiceParams Kind(const std::string& kind) const {
    EngineVoiceParams p = EngineVoiceParams::ForKind(audio.bank()->Section("engines"), kind, 7);
    p.crackle = 0.0f;  // the overrun pops are random; these measure the engine itself
    return p;
  }
  static float Revs(const EngineVoiceParams& p, float share) { return p.idleRPM + share * (p.redlineRPM - p.idleRPM); }
};

// Each bank of a cross-plane V8 gets its pulses unevenly: the sound repeats only every two
// turns, with energy at the half orders (odd multiples of rpm / 120). An engine whose banks
// fire evenly (a flat-plane V8, an inline four) repeats at its firing rate and lacks them.
TEST_F(EngineSoundTest, ACrossPlaneV8BurblesAtHalfOrdersThatEvenFiringEnginesLack) {
  auto halfOrderShare = [&](EngineVoiceParams p) {
    p.variation = 0.0f;
    EngineVoice v(p);
    float rpm = 3000.0f;
    std::vector<float> s = Steady(v, rpm, 1.0f, 1.0f);
    double half = 0, whole = 0;
    for (int k = 1; k <= 16; ++k) (k % 2 ? half : whole) += PowerAt(s, rpm / 120.0f * p.pitch * k);
    return half / (half + whole);
  };
  EngineVoiceParams cross = Kind("muscle"), flat = cross, four = Kind("sedan");
  ASSERT_TRUE(flat.SetLayout("v8flat"));
  double crossShare = halfOrderShare(cross);
  EXPECT_GT(crossShare, 0.02);
  EXPECT_GT(crossShare, 10.0 * halfOrderShare(flat));
  EXPECT_GT(crossShare, 10.0 * halfOrderShare(four));
}

TEST_F(EngineSoundTest, LoadBrightensTheEngineAtTheSameRpm) {
  for (const char* kind : {"hatchback", "pickup", "muscle", "supercar"}) {
    EngineVoiceParams p = Kind(kind);
    EngineVoice off(p), on(p);
    float rpm = Revs(p, 0.5f);
    double soft = Centroid(Steady(off, rpm, 0.0f, 0.5f)), loaded = Centroid(Steady(on, rpm, 1.0f, 0.5f));
    EXPECT_GT(loaded, soft * 1.3) << kind;
  }
}

TEST_F(EngineSoundTest, BigEnginesAtFullThrottleAreNoQuieterThanAFour) {
  auto loudness = [&](const char* kind) {
    EngineVoiceParams p = Kind(kind);
    EngineVoice v(p);
    return Rms(Steady(v, Revs(p, 0.7f), 1.0f, 1.0f));
  };
  float four = std::max(loudness("hatchback"), loudness("sedan"));
  for (const char* kind : {"pickup", "muscle", "supercar"}) EXPECT_GE(loudness(kind), four) << kind;
}

TEST_F(EngineSoundTest, TwoSidesOfOneEngineDifferButMixToTheMonoVoice) {
  EngineVoiceParams p = Kind("muscle");
  auto mono = std::make_shared<EngineVoice>(p);
  auto sides = std::make_shared<EngineVoice>(p);
  for (auto& v : {mono, sides}) {
    v->SetRPM(3000);
    v->SetThrottle(1);
  }
  auto left = sides->Side(0), right = sides->Side(1);
  std::vector<float> m(4096), l(4096), r(4096);
  mono->Render(m.data(), 4096, kRate);
  left->Render(l.data(), 4096, kRate);
  right->Render(r.data(), 4096, kRate);
  double lr = 0, ll = 0, rr = 0, err = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    lr += l[i] * r[i];
    ll += l[i] * l[i];
    rr += r[i] * r[i];
    err = std::max(err, static_cast<double>(std::fabs(0.5f * (l[i] + r[i]) - m[i])));
  }
  EXPECT_LT(lr / std::sqrt(ll * rr), 0.95) << "some width";
  EXPECT_LT(err, 1e-6);
}

// The clutch and limiter the engine's sound follows, stepped at 50 Hz.
TEST(EngineSpeedTest, LaunchStuckHeldAndShiftRevsTheEngineAwayFromTheWheels) {
  const float idle = 900, limiter = 7200;
  auto run = [&](EngineSpeed& e, EngineSpeed::Drive d, float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) e.Step(0.02f, d);
  };
  EngineSpeed::Drive launch;
  launch.throttle = 1;
  launch.wheelRPM = idle;
  launch.speedKmh = 2;
  {
    EngineSpeed e(idle, limiter);
    run(e, launch, 0.4f);
    EXPECT_GT(e.rpm(), 3000.0f) << "the clutch slips: the engine revs before the wheels catch";
    EXPECT_LT(e.rpm(), limiter - 500.0f);
    run(e, launch, 1.0f);
    EXPECT_GT(e.rpm(), limiter - 600.0f) << "stuck at full throttle, the tyres spin up";
  }
  {
    EngineSpeed e(idle, limiter);
    EngineSpeed::Drive held = launch;
    held.coupled = false;
    int cuts = 0;
    bool was = false;
    float low = limiter;
    for (float t = 0; t < 3.0f; t += 0.02f) {
      e.Step(0.02f, held);
      if (t > 1.5f) low = std::min(low, e.rpm());
      if (e.limiting() && !was) ++cuts;
      was = e.limiting();
    }
    EXPECT_GE(cuts, 8) << "held at full throttle, the limiter bounces";
    EXPECT_GT(low, limiter - 800.0f);
    EXPECT_LT(low, limiter - 50.0f);
  }
  {
    EngineSpeed e(idle, limiter);
    EngineSpeed::Drive cruise;
    cruise.throttle = 1;
    cruise.wheelRPM = 5000;
    cruise.firstGear = false;
    cruise.speedKmh = 80;
    run(e, cruise, 0.5f);
    EXPECT_NEAR(e.rpm(), 5000.0f, 50.0f) << "clutch in, the engine turns with the wheels";
    EngineSpeed::Drive shifting = cruise;
    shifting.throttle = 0;
    shifting.coupled = false;
    run(e, shifting, 0.2f);
    EXPECT_LT(e.rpm(), 4500.0f) << "off the throttle in a change, the revs fall";
    EXPECT_EQ(e.load(), 0.0f);
  }
}

// The bank's clips: impacts never cut flat, loops join without a step.
TEST_F(EngineSoundTest, ClipsHaveNoFlatTopsAndLoopsJoinSeamlessly) {
  for (const char* name : {"impact", "gear_shift", "handbrake", "rumble", "wind"}) {
    const std::vector<float>& s = audio.bank()->Clip(name)->samples;
    int run = 0, longest = 0;
    for (float x : s) {
      run = std::fabs(x) >= 0.999f ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 3) << name;
  }
  for (const char* name : {"tyre_squeal", "rumble", "wind", "nitro"}) {
    const std::vector<float>& s = audio.bank()->Clip(name)->samples;
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    float median = steps[steps.size() / 2];
    EXPECT_LE(std::fabs(s.front() - s.back()), 2.0f * median) << name;
  }
}

}  // namespace
}  // namespace pl::testing
