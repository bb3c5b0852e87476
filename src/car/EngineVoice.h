#pragma once

#include <atomic>
#include <vector>

#include "car/EngineVoiceParams.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/SynthParts.h"

namespace pl {

// A car engine made as it plays: the firing frequency from the RPM and its harmonics, a
// crank-rate burble, and hiss that opens with the throttle. The car sets RPM and throttle each
// frame; the mixer renders blocks from them, the phase running on so a change never clicks.
class EngineVoice : public AudioStream {
 public:
  explicit EngineVoice(EngineVoiceParams params, uint32_t seed = 1);

  void SetRPM(float rpm) { rpm_.store(rpm, std::memory_order_relaxed); }
  void SetThrottle(float throttle01) { throttle_.store(throttle01, std::memory_order_relaxed); }
  // Hz of the firing frequency at this RPM.
  float FiringFrequency(float rpm) const;
  const EngineVoiceParams& params() const { return params_; }

  void Render(float* out, int frames, int sampleRate) override;

 private:
  EngineVoiceParams params_;
  std::atomic<float> rpm_{0.0f};
  std::atomic<float> throttle_{0.0f};
  float rpm_now_ = -1.0f;
  float throttle_now_ = 0.0f;
  float cos_ = 1.0f, sin_ = 0.0f;  // the phasor at half the firing frequency
  synth::Noise noise_;
  synth::LowPass hiss_;
};

}  // namespace pl
