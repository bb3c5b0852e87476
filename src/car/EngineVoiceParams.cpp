#include "car/EngineVoiceParams.h"

#include <algorithm>
#include <cmath>

namespace pl {
namespace {

// A finite number outside the range is pulled to the nearer end, not dropped.
void ReadFloat(const nlohmann::json& j, const char* key, float& out, float lo, float hi) {
  auto it = j.find(key);
  if (it != j.end() && it->is_number()) {
    float v = it->get<float>();
    if (std::isfinite(v)) out = std::clamp(v, lo, hi);
  }
}

void ReadList(const nlohmann::json& j, const char* key, std::vector<float>& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return;
  std::vector<float> v;
  for (const auto& x : *it)
    if (x.is_number() && std::isfinite(x.get<float>())) v.push_back(x.get<float>());
  // The list replaces the earlier one as a whole. Skipped entries close up, so [1, "x", 0.3] gives
  // 1 and 0.3.
  if (!v.empty()) out = std::move(v);
}

void Apply(const nlohmann::json& j, EngineVoiceParams& p) {
  if (!j.is_object()) return;
  if (auto it = j.find("layout"); it != j.end() && it->is_string()) p.SetLayout(it->get<std::string>());
  ReadFloat(j, "pulseWidth", p.pulseWidth, 30, 500);
  ReadFloat(j, "pulseWidthLoad", p.pulseWidthLoad, 30, 500);
  ReadFloat(j, "idlePulse", p.idlePulse, 0, 1);
  ReadFloat(j, "variation", p.variation, 0, 0.5f);
  ReadFloat(j, "pulseNoise", p.pulseNoise, 0, 2);
  ReadList(j, "pipeMs", p.pipeMs);
  for (float& ms : p.pipeMs) ms = std::clamp(ms, 0.2f, 40.0f);
  if (p.pipeMs.size() > 2) p.pipeMs.resize(2);
  ReadFloat(j, "reflection", p.reflection, -0.95f, 0.95f);
  ReadFloat(j, "pipeDamping", p.pipeDamping, 100, 20000);
  ReadFloat(j, "muffler", p.muffler, 50, 20000);
  ReadFloat(j, "mufflerLoad", p.mufflerLoad, 50, 20000);
  ReadFloat(j, "intake", p.intake, 0, 2);
  ReadFloat(j, "intakeHz", p.intakeHz, 50, 10000);
  ReadFloat(j, "crackle", p.crackle, 0, 1);
  ReadFloat(j, "turbo", p.turbo, 0, 2);
  ReadFloat(j, "turboHz", p.turboHz, 200, 12000);
  ReadFloat(j, "idleWobble", p.idleWobble, 0, 0.2f);
  ReadFloat(j, "gain", p.gain, 0, 2);
  ReadFloat(j, "idleGain", p.idleGain, 0, 1);
  ReadFloat(j, "idleLift", p.idleLift, 0, 8);
  ReadFloat(j, "pitch", p.pitch, 0.25f, 4);
  ReadFloat(j, "idleRPM", p.idleRPM, 100, 5000);
  ReadFloat(j, "redlineRPM", p.redlineRPM, p.idleRPM + 100, 20000);
  ReadList(j, "gearTopSpeeds", p.gearTopSpeeds);
}

// Evenly spaced firings, the banks taking them in the given pattern.
void Even(EngineVoiceParams& p, std::vector<int> banks) {
  size_t n = banks.size();
  p.fireAngles.resize(n);
  for (size_t i = 0; i < n; ++i) p.fireAngles[i] = 720.0f * static_cast<float>(i) / static_cast<float>(n);
  p.banks = std::move(banks);
}

}  // namespace

bool EngineVoiceParams::SetLayout(const std::string& name) {
  if (name == "inline4") Even(*this, {0, 0, 0, 0});
  else if (name == "inline5") Even(*this, {0, 0, 0, 0, 0});
  // Front and rear three each have their own manifold.
  else if (name == "inline6") Even(*this, {0, 1, 0, 1, 0, 1});
  else if (name == "v6") Even(*this, {0, 1, 0, 1, 0, 1});
  // A cross-plane crank fires the banks left, right, right, left, right, left, left, right: each
  // bank's pipe gets its pulses unevenly, which is the burble.
  else if (name == "v8cross") Even(*this, {0, 1, 1, 0, 1, 0, 0, 1});
  // A flat-plane crank alternates the banks: each is an even four.
  else if (name == "v8flat") Even(*this, {0, 1, 0, 1, 0, 1, 0, 1});
  else if (name == "v10") Even(*this, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
  else if (name == "flat6") Even(*this, {0, 1, 0, 1, 0, 1});
  else return false;
  layout = name;
  return true;
}

EngineVoiceParams EngineVoiceParams::ForKind(const nlohmann::json& engines, const std::string& kind, int variant) {
  EngineVoiceParams p;
  if (engines.is_object()) {
    if (auto it = engines.find("default"); it != engines.end()) Apply(*it, p);
    if (auto it = engines.find(kind); it != engines.end()) Apply(*it, p);
    float spread = 0.04f;
    if (auto it = engines.find("variantSpread"); it != engines.end() && it->is_number()) spread = it->get<float>();
    // Seven steps either side of the kind's own pitch, spread over the car ids.
    int step = ((variant * 5) % 15 + 15) % 15 - 7;
    p.pitch *= 1.0f + spread * static_cast<float>(step) / 7.0f;
  }
  return p;
}

}  // namespace pl
