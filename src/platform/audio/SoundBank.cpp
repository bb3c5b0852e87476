#include "platform/audio/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SynthParts.h"

namespace pl {
namespace {

// A missing key, a non-number and a non-finite value all give the fallback, so the arithmetic
// below starts from finite numbers.
float Num(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  float v = it->get<float>();
  return std::isfinite(v) ? v : fallback;
}

synth::Wave WaveNamed(const nlohmann::json& j) {
  std::string name = j.value("wave", std::string("sine"));
  if (name == "square") return synth::Wave::Square;
  if (name == "saw") return synth::Wave::Saw;
  if (name == "triangle") return synth::Wave::Triangle;
  if (name == "noise") return synth::Wave::Noise;
  return synth::Wave::Sine;
}

// A clip longer than this is a recipe mistake, not a sound effect.
constexpr float kMaxSeconds = 10.0f;
// The loudest a clip's sample may be, just under full scale.
constexpr float kMaxPeak = 0.95f;
// The overhang of a loop, cross-faded into its start.
constexpr float kLoopFadeSeconds = 0.05f;

void AddPart(const nlohmann::json& part, float clipGain, int rate, uint32_t seed, std::vector<float>& out) {
  float start = std::clamp(Num(part, "start", 0.0f), 0.0f, kMaxSeconds);
  float length = std::clamp(Num(part, "length", 0.1f), 0.0f, kMaxSeconds - start);
  float freq = std::max(0.0f, Num(part, "freq", 440.0f));
  float to = std::max(0.0f, Num(part, "to", freq));
  float gain = Num(part, "gain", 1.0f) * clipGain;
  float attack = std::max(0.0f, Num(part, "attack", 0.002f));
  float release = std::max(0.0f, Num(part, "release", 0.01f));
  float decay = std::max(0.0f, Num(part, "decay", 0.0f));
  float lowpass = Num(part, "lowpass", 0.0f);
  synth::Wave wave = WaveNamed(part);

  size_t first = static_cast<size_t>(start * rate);
  size_t count = static_cast<size_t>(length * rate);
  if (out.size() < first + count) out.resize(first + count, 0.0f);
  synth::Noise noise(seed);
  synth::LowPass filter;
  if (lowpass > 0.0f) filter.Set(lowpass, rate);
  float phase = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / rate;
    float k = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    float f = freq + (to - freq) * k;
    float s = wave == synth::Wave::Noise ? noise.Next() : synth::BandLimited(wave, phase, f / rate);
    phase += f / rate;
    phase -= std::floor(phase);
    if (lowpass > 0.0f) s = filter.Next(s);
    float env = 1.0f;
    if (attack > 0.0f && t < attack) env = t / attack;
    float left = length - t;
    if (release > 0.0f && left < release) env = std::min(env, left / release);
    if (decay > 0.0f) env *= std::exp(-decay * t);
    out[first + i] += s * env * gain;
  }
}

}  // namespace

std::shared_ptr<AudioClip> SoundBank::Render(const nlohmann::json& recipe, int sampleRate) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = sampleRate;
  if (!recipe.is_object()) return clip;
  float gain = Num(recipe, "gain", 1.0f);
  auto parts = recipe.find("parts");
  if (parts == recipe.end() || !parts->is_array()) return clip;
  uint32_t seed = 1;
  for (const auto& part : *parts)
    if (part.is_object()) AddPart(part, gain, sampleRate, 0x51ed270bu * seed++, clip->samples);
  std::vector<float>& s = clip->samples;
  // A loop is rendered a little long and its overhang faded into its start, so the jump from
  // its end back to its start lands where the sound would have gone on.
  if (recipe.value("loop", false) && s.size() > 8) {
    size_t fade = std::min(static_cast<size_t>(kLoopFadeSeconds * sampleRate), s.size() / 4);
    size_t length = s.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
      float k = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
      s[i] = s[i] * std::sqrt(k) + s[length + i] * std::sqrt(1.0f - k);
    }
    // Of the last few candidates, end where the step back to the start is smallest.
    size_t best = length;
    for (size_t end = length; end + 64 > length && end > 1; --end)
      if (std::fabs(s[end - 1] - s[0]) < std::fabs(s[best - 1] - s[0])) best = end;
    s.resize(best);
  }
  // Too loud a recipe is turned down whole, never cut flat.
  float peak = 0.0f;
  for (float x : s) peak = std::max(peak, std::fabs(x));
  if (peak > kMaxPeak)
    for (float& x : s) x *= kMaxPeak / peak;
  return clip;
}

SoundBank SoundBank::FromJson(const nlohmann::json& doc, int sampleRate) {
  SoundBank bank;
  if (!doc.is_object()) return bank;
  bank.doc_ = doc;
  bank.sampleRate_ = sampleRate;
  auto clips = bank.doc_.find("clips");
  if (clips != bank.doc_.end() && clips->is_object())
    for (const auto& [name, recipe] : clips->items()) bank.clips_[name] = nullptr;
  return bank;
}

std::optional<SoundBank> SoundBank::LoadFile(const std::filesystem::path& file, int sampleRate, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "can't read " + file.string();
    return std::nullopt;
  }
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = file.string() + " is not a JSON object";
    return std::nullopt;
  }
  return FromJson(doc, sampleRate);
}

std::shared_ptr<AudioClip> SoundBank::Clip(const std::string& name) const {
  auto it = clips_.find(name);
  if (it == clips_.end()) return nullptr;
  if (!it->second) it->second = Render(doc_.at("clips").at(name), sampleRate_);
  return it->second;
}

const nlohmann::json& SoundBank::Section(const std::string& name) const {
  // Static, because the function returns a reference that must outlive the call.
  static const nlohmann::json kEmpty = nlohmann::json::object();
  auto it = doc_.find(name);
  return it == doc_.end() ? kEmpty : *it;
}

}  // namespace pl
