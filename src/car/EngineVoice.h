#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "car/EngineVoiceParams.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/SynthParts.h"

namespace pl {

// A car engine made as it plays. A crank angle runs at the RPM; each cylinder fires at its place
// in the firing order, a pressure pulse whose size and sharpness follow the load, a little
// different every cycle. The pulses of each bank run down their own exhaust pipe (a delay line
// whose far end reflects part of the wave back), then through the muffler; the intake breathes
// over it with the throttle. Off the throttle at speed a sporty exhaust pops; a turbo whistles
// as it spools and blows off when the throttle shuts; the idle drifts a little.
//
// The car sets RPM and throttle each frame; the mixer renders blocks from them, the crank
// running on so a change never clicks. The voice plays either as one mono stream (Render) or as
// two sides (Side(0), Side(1)), each on its own source, for an engine heard from close by.
class EngineVoice : public AudioStream, public std::enable_shared_from_this<EngineVoice> {
 public:
  explicit EngineVoice(EngineVoiceParams params, uint32_t seed = 1);
  ~EngineVoice() override;

  void SetRPM(float rpm) { rpm_.store(rpm, std::memory_order_relaxed); }
  void SetThrottle(float throttle01) { throttle_.store(throttle01, std::memory_order_relaxed); }
  // Hz of the firing frequency at this RPM.
  float FiringFrequency(float rpm) const;
  const EngineVoiceParams& params() const { return params_; }

  // Both sides mixed.
  void Render(float* out, int frames, int sampleRate) override;
  // The left (0) or right (1) side as a stream of its own; the two must be played together.
  // Only for a voice held by a shared_ptr.
  std::shared_ptr<AudioStream> Side(int side);

 private:
  class SideStream;
  struct Cylinder {
    float offset = 0.0f;  // its firing in the cycle, 0 to 1
    int bank = 0;
    float size = 0.0f;  // this firing's pulse
    float last = 1.0f;  // where it was in the cycle a sample ago
  };
  struct Pipe {
    std::vector<float> line;
    size_t at = 0;
    synth::LowPass damping;
    synth::LowPass muffler1, muffler2;
    float dcIn = 0.0f, dcOut = 0.0f;
    float pop = 0.0f;
    float last = 0.0f;
  };

  EngineVoice(EngineVoiceParams params, uint32_t seed, bool calibrate);
  // The RMS of the uncalibrated voice at full throttle.
  static float Loudness(EngineVoiceParams params, uint32_t seed, int sampleRate);
  void RenderSides(float* left, float* right, int frames, int sampleRate);
  // The engine itself, at the rate it is made at.
  void Synthesise(float* left, float* right, int frames, int sampleRate);
  void Prepare(int sampleRate);
  // Takes `frames` of one side from what has been rendered, rendering more when needed.
  void Pull(int side, float* out, int frames, int sampleRate);

  EngineVoiceParams params_;
  std::atomic<float> rpm_{0.0f};
  std::atomic<float> throttle_{0.0f};
  float calibration_ = 1.0f;
  bool calibrate_ = true;
  uint32_t seed_ = 1;
  int rate_ = 0;
  float rpm_now_ = -1.0f;
  float throttle_now_ = 0.0f;
  float crank_ = 0.0f;  // 0 to 1 over the two turns of a cycle
  std::vector<Cylinder> cylinders_;
  std::array<Pipe, 2> pipes_;
  int bankCount_ = 1;
  std::vector<float> haas_;  // the single-bank exhaust, a fraction of a millisecond later on the right
  size_t haas_at_ = 0;
  synth::Noise noise_, intakeNoise_[2], popNoise_;
  synth::BandPass intakeFilter_[2];
  synth::LowPass wobble_;
  float wobbleHold_ = 0.0f;
  int wobbleCount_ = 0;
  float overrun_ = 0.0f;  // seconds off the throttle at speed
  float spool_ = 0.0f;  // the turbo's boost, 0 to 1
  float turboPhase_ = 0.0f;
  float blowOff_ = 0.0f;
  synth::BandPass blowOffFilter_;
  float lastThrottle_ = 0.0f;
  std::vector<float> left_, right_;
  std::array<std::vector<float>, 2> inner_;  // made at half the output rate
  float before_[2] = {0.0f, 0.0f};
  float spare_[2] = {0.0f, 0.0f};  // the second of a pair a block had no room for
  bool has_spare_ = false;
  std::array<std::vector<float>, 2> fifo_;  // rendered but not yet taken, per side
};

}  // namespace pl
