#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pl::synth {

inline constexpr float kTwoPi = 6.28318530718f;

// White noise from a fixed seed, so a sound renders the same every run.
class Noise {
 public:
  explicit Noise(uint32_t seed = 0x9e3779b9u) : state_(seed ? seed : 1u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) * (2.0f / 4294967295.0f) - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass filter; `cutoffHz` at or above half the rate passes everything.
class LowPass {
 public:
  void Set(float cutoffHz, int sampleRate) {
    float x = std::exp(-kTwoPi * cutoffHz / static_cast<float>(sampleRate));
    a_ = 1.0f - x;
  }
  float Next(float in) { return y_ += a_ * (in - y_); }

 private:
  float a_ = 1.0f;
  float y_ = 0.0f;
};

// Two-pole band-pass (a state-variable filter) around `centreHz`; q above 0.5, higher narrower.
class BandPass {
 public:
  void Set(float centreHz, float q, int sampleRate) {
    float f = 2.0f * std::sin(3.14159265f * std::min(centreHz, 0.2f * static_cast<float>(sampleRate)) /
                              static_cast<float>(sampleRate));
    f_ = f;
    damp_ = 1.0f / std::max(0.5f, q);
  }
  float Next(float in) {
    low_ += f_ * band_;
    float high = in - low_ - damp_ * band_;
    band_ += f_ * high;
    return band_;
  }

 private:
  float f_ = 0.1f, damp_ = 1.0f;
  float low_ = 0.0f, band_ = 0.0f;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// The step correction that keeps a jump in a wave from folding over: `t` is the phase since
// the jump (0 to 1), `dt` the phase a sample moves.
inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// One cycle of a wave at phase 0 to 1, naive (for a wave that moves `dt` of a cycle a sample,
// BandLimited is the one to hear).
inline float WaveAt(Wave w, float phase) {
  switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw: return 2.0f * phase - 1.0f;
    case Wave::Triangle: return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Wave::Noise: return 0.0f;
  }
  return 0.0f;
}

// A wave at phase 0 to 1 whose jumps are smoothed over a sample, so its partials above half
// the rate are not folded back into the audible band.
inline float BandLimited(Wave w, float phase, float dt) {
  dt = std::clamp(dt, 1e-6f, 0.5f);
  switch (w) {
    case Wave::Square: {
      float down = phase + 0.5f;
      down -= std::floor(down);
      return WaveAt(w, phase) + PolyBlep(phase, dt) - PolyBlep(down, dt);
    }
    case Wave::Saw: return WaveAt(w, phase) - PolyBlep(phase, dt);
    default: return WaveAt(w, phase);
  }
}

}  // namespace pl::synth
