/*
 * Builds an engine voice in layers: the struct's own values, then the "default" entry, then the
 * kind's entry, and last the car's pitch shift. A key that a layer lacks or gives in an unusable
 * form keeps the value set before it. When `engines` is not an object, the struct's own values
 * come back with no pitch shift.
 */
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
  if (auto it = j.find("cylinders"); it != j.end() && it->is_number_integer())
    p.cylinders = std::clamp(it->get<int>(), 1, 16);
  ReadList(j, "harmonics", p.harmonics);
  if (p.harmonics.size() > 16) p.harmonics.resize(16);
  ReadFloat(j, "subharmonic", p.subharmonic, 0, 2);
  ReadFloat(j, "noise", p.noise, 0, 2);
  ReadFloat(j, "noiseCutoff", p.noiseCutoff, 0.1f, 50);
  ReadFloat(j, "gain", p.gain, 0, 2);
  ReadFloat(j, "idleGain", p.idleGain, 0, 1);
  ReadFloat(j, "pitch", p.pitch, 0.25f, 4);
  ReadFloat(j, "idleRPM", p.idleRPM, 100, 5000);
  // The floor uses the idle just read, so idleRPM has to come first: with an idle of 3000, a
  // redline of 2000 reads as 3100.
  ReadFloat(j, "redlineRPM", p.redlineRPM, p.idleRPM + 100, 20000);
  ReadList(j, "gearTopSpeeds", p.gearTopSpeeds);
}

}  // namespace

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
