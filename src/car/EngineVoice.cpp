#include "car/EngineVoice.h"

#include <algorithm>
#include <cmath>

namespace pl {

EngineVoice::EngineVoice(EngineVoiceParams params, uint32_t seed)
    : params_(std::move(params)), noise_(seed * 2654435761u + 1u) {}

float EngineVoice::FiringFrequency(float rpm) const {
  return std::max(0.0f, rpm) / 60.0f * static_cast<float>(params_.cylinders) * 0.5f * params_.pitch;
}

void EngineVoice::Render(float* out, int frames, int sampleRate) {
  float rpmTarget = std::clamp(rpm_.load(std::memory_order_relaxed), 0.0f, params_.redlineRPM * 1.2f);
  float throttleTarget = std::clamp(throttle_.load(std::memory_order_relaxed), 0.0f, 1.0f);
  if (rpm_now_ < 0.0f) {
    rpm_now_ = rpmTarget;
    throttle_now_ = throttleTarget;
  }
  // One frequency per block, at the middle of the glide: the phase runs on without a jump.
  float f0 = FiringFrequency(0.5f * (rpm_now_ + rpmTarget));
  rpm_now_ = rpmTarget;
  float throttleStep = (throttleTarget - throttle_now_) / static_cast<float>(frames);
  float rate = static_cast<float>(sampleRate);
  float nyquist = rate * 0.45f;
  float norm = 0.0f;
  for (float h : params_.harmonics) norm += std::fabs(h);
  norm = 1.0f / std::max(1.0f, norm + params_.subharmonic);
  hiss_.Set(std::min(nyquist, std::max(80.0f, f0 * params_.noiseCutoff)), sampleRate);

  // A phasor at half the firing frequency (the burble); sin(m y) for the harmonics comes from
  // it by the Chebyshev recurrence, so a sample costs no trigonometry.
  int harmonics = 0;
  while (harmonics < static_cast<int>(params_.harmonics.size()) && f0 * static_cast<float>(harmonics + 1) < nyquist)
    ++harmonics;
  float dy = synth::kTwoPi * 0.5f * f0 / rate;
  float cr = std::cos(dy), sr = std::sin(dy);
  float mag = std::sqrt(cos_ * cos_ + sin_ * sin_);
  if (mag > 0.0f) {
    cos_ /= mag;
    sin_ /= mag;
  } else {
    cos_ = 1.0f;
    sin_ = 0.0f;
  }
  const float* h = params_.harmonics.data();
  for (int i = 0; i < frames; ++i) {
    throttle_now_ += throttleStep;
    float twoC = 2.0f * cos_;
    float before = 0.0f, last = sin_;
    float s = params_.subharmonic * last;
    for (int k = 0; k < harmonics; ++k) {
      float harmonic = twoC * last - before;  // sin((2k + 2) y): the (k + 1)th of the firing frequency
      s += h[k] * harmonic;
      before = harmonic;
      last = twoC * harmonic - last;  // sin((2k + 3) y)
    }
    s *= norm;
    s += hiss_.Next(noise_.Next()) * params_.noise * throttle_now_;
    float level = params_.idleGain + (1.0f - params_.idleGain) * throttle_now_;
    out[i] = std::clamp(s * level * params_.gain, -1.0f, 1.0f);
    float c = cos_ * cr - sin_ * sr;
    sin_ = sin_ * cr + cos_ * sr;
    cos_ = c;
  }
}

}  // namespace pl
