#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pl {

// How one kind of engine sounds (the "engines" section of data/sounds.json, by car kind).
// Everything is made from these numbers as it plays; there are no recorded samples.
struct EngineVoiceParams {
  // The cylinders in firing order: where each fires in the 720 degrees of a cycle and which
  // exhaust bank (0 or 1) takes its pulse. Set by a "layout" name:
  //   inline4, inline5, inline6, v6, v8cross (cross-plane V8), v8flat (flat-plane V8), v10, flat6
  std::string layout = "inline4";
  std::vector<float> fireAngles{0, 180, 360, 540};  // crank degrees, 0 to 720
  std::vector<int> banks{0, 0, 0, 0};
  int cylinders() const { return static_cast<int>(fireAngles.size()); }

  // One firing: a pressure pulse lasting pulseWidth crank degrees at no load, narrowing to
  // pulseWidthLoad at full load (the sharper the pulse, the brighter the engine).
  float pulseWidth = 220.0f;
  float pulseWidthLoad = 120.0f;
  float idlePulse = 0.35f;  // the pulse's size off the throttle, against 1 at full load
  float variation = 0.06f;  // cycle-to-cycle spread of the pulse size, more at idle
  float pulseNoise = 0.35f;  // the blow-down's rush, carried inside each pulse

  // The exhaust: one pipe per bank (ms of a round trip), its end's reflection and the damping
  // in it, then the muffler's low-pass, which opens with the throttle.
  std::vector<float> pipeMs{3.0f, 3.4f};
  float reflection = -0.55f;
  float pipeDamping = 3500.0f;  // Hz, the low-pass inside the pipe loop
  float muffler = 900.0f;  // Hz at no load
  float mufflerLoad = 2600.0f;  // Hz at full load

  // The intake: band-passed rush at the intake's resonance, opened by the throttle.
  float intake = 0.25f;
  float intakeHz = 900.0f;

  float crackle = 0.0f;  // chance of an overrun pop per firing, off the throttle at speed
  float turbo = 0.0f;  // 0: none; else the level of the whistle and the blow-off valve
  float turboHz = 2800.0f;  // the whistle at full boost
  float idleWobble = 0.015f;  // share of the idle RPM the idle drifts by

  float gain = 0.5f;
  float idleGain = 0.45f;  // the part of the level heard off the throttle
  float idleLift = 0.0f;  // extra level at idle, fading out by twice the idle RPM
  float pitch = 1.0f;  // a per-car shift of the whole voice
  float idleRPM = 900.0f;
  float redlineRPM = 7000.0f;
  // For cars without a gearbox of their own (the opponent): km/h at which each gear ends.
  std::vector<float> gearTopSpeeds{40, 75, 110, 150, 200, 260};

  // The firing angles and banks of a layout name; false (and nothing set) for an unknown one.
  bool SetLayout(const std::string& name);

  // The kind's voice over "default", over the built-in one; `variant` (the car id) shifts the
  // pitch a little so two cars of one kind still differ.
  static EngineVoiceParams ForKind(const nlohmann::json& engines, const std::string& kind, int variant);
};

}  // namespace pl
