#pragma once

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

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One cycle of a wave at phase 0 to 1.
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

}  // namespace pl::synth
