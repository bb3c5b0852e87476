#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pl {

// How one kind of engine sounds (the "engines" section of data/sounds.json, by car kind).
struct EngineVoiceParams {
  int cylinders = 4;  // firing pulses per two crank turns: the fundamental is rpm/60 * cylinders/2
  std::vector<float> harmonics{1.0f, 0.5f, 0.3f, 0.15f};  // amplitude of the fundamental's multiples
  float subharmonic = 0.1f;  // the crank-rate burble of uneven firing, at half the fundamental
  float noise = 0.15f;  // intake and exhaust hiss at full throttle
  float noiseCutoff = 3.0f;  // the hiss's low-pass, in multiples of the fundamental
  float gain = 0.5f;
  float idleGain = 0.45f;  // the part of the level heard off the throttle
  float pitch = 1.0f;  // a per-car shift of the whole voice
  float idleRPM = 900.0f;
  float redlineRPM = 7000.0f;
  // For cars without a gearbox of their own (the opponent): km/h at which each gear ends.
  std::vector<float> gearTopSpeeds{40, 75, 110, 150, 200, 260};

  // The kind's voice over "default", over the built-in one; `variant` (the car id) shifts the
  // pitch a little so two cars of one kind still differ.
  static EngineVoiceParams ForKind(const nlohmann::json& engines, const std::string& kind, int variant);
};

}  // namespace pl
