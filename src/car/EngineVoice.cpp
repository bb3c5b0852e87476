#include "car/EngineVoice.h"

#include <algorithm>
#include <cmath>

namespace pl {

EngineVoice::EngineVoice(EngineVoiceParams params, uint32_t seed)
    : params_(std::move(params)), phases_(params_.harmonics.size(), 0.0f), noise_(seed * 2654435761u + 1u) {}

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
  float rpmStep = (rpmTarget - rpm_now_) / static_cast<float>(frames);
  float throttleStep = (throttleTarget - throttle_now_) / static_cast<float>(frames);
  float rate = static_cast<float>(sampleRate);
  float nyquist = rate * 0.45f;
  float norm = 0.0f;
  for (float h : params_.harmonics) norm += std::fabs(h);
  norm = 1.0f / std::max(1.0f, norm + params_.subharmonic);

  float hissCutoff = FiringFrequency(0.5f * (rpm_now_ + rpmTarget)) * params_.noiseCutoff;
  hiss_.Set(std::min(nyquist, std::max(80.0f, hissCutoff)), sampleRate);

  for (int i = 0; i < frames; ++i) {
    rpm_now_ += rpmStep;
    throttle_now_ += throttleStep;
    float f0 = FiringFrequency(rpm_now_);
    float s = 0.0f;
    for (size_t k = 0; k < phases_.size(); ++k) {
      float fk = f0 * static_cast<float>(k + 1);
      if (fk >= nyquist) break;
      phases_[k] += fk / rate;
      phases_[k] -= std::floor(phases_[k]);
      s += params_.harmonics[k] * std::sin(synth::kTwoPi * phases_[k]);
    }
    sub_phase_ += f0 * 0.5f / rate;
    sub_phase_ -= std::floor(sub_phase_);
    s += params_.subharmonic * std::sin(synth::kTwoPi * sub_phase_);
    s *= norm;
    s += hiss_.Next(noise_.Next()) * params_.noise * throttle_now_;
    float level = params_.idleGain + (1.0f - params_.idleGain) * throttle_now_;
    out[i] = std::clamp(s * level * params_.gain, -1.0f, 1.0f);
  }
}

}  // namespace pl
