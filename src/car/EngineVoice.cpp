#include "car/EngineVoice.h"

#include <algorithm>
#include <cmath>

namespace pl {
namespace {

constexpr int kShapeSize = 512;

// One firing's pressure over its width: a quick rise as the exhaust valve opens, a longer fall
// as the cylinder empties; smooth at both ends, so a pulse adds no click of its own.
const std::array<float, kShapeSize + 1>& PulseShape() {
  static const std::array<float, kShapeSize + 1> shape = [] {
    std::array<float, kShapeSize + 1> s{};
    for (int i = 0; i <= kShapeSize; ++i) {
      float k = static_cast<float>(i) / kShapeSize;
      float v = std::sin(3.14159265f * std::pow(k, 0.45f));
      s[i] = v * v;
    }
    return s;
  }();
  return shape;
}

float ShapeAt(float k) {
  const auto& s = PulseShape();
  float x = k * kShapeSize;
  int i = std::clamp(static_cast<int>(x), 0, kShapeSize - 1);
  float f = x - static_cast<float>(i);
  return s[i] + (s[i + 1] - s[i]) * f;
}

// Loud peaks are rounded off instead of cut flat.
float SoftLimit(float x) {
  constexpr float kKnee = 0.75f;
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  float over = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
  return x < 0.0f ? -over : over;
}

// A single-bank engine's right side hears its exhaust this much later.
constexpr float kHaasSeconds = 0.0006f;
// Samples one side may run ahead of the other before the older ones are dropped (a side whose
// source stopped playing).
constexpr size_t kMaxAhead = 8192;
// RMS of an engine of gain 1 at full throttle, before the limiter's knee.
constexpr float kFullThrottleLevel = 0.16f;

}  // namespace

class EngineVoice::SideStream : public AudioStream {
 public:
  SideStream(std::shared_ptr<EngineVoice> voice, int side) : voice_(std::move(voice)), side_(side) {}
  void Render(float* out, int frames, int sampleRate) override { voice_->Pull(side_, out, frames, sampleRate); }

 private:
  std::shared_ptr<EngineVoice> voice_;
  int side_;
};

EngineVoice::EngineVoice(EngineVoiceParams params, uint32_t seed) : EngineVoice(std::move(params), seed, true) {}

EngineVoice::EngineVoice(EngineVoiceParams params, uint32_t seed, bool calibrate)
    : params_(std::move(params)),
      noise_(seed * 2654435761u + 1u),
      intakeNoise_{synth::Noise(seed * 40503u + 7u), synth::Noise(seed * 7919u + 11u)},
      popNoise_(seed * 104729u + 3u) {
  if (params_.fireAngles.empty()) params_.SetLayout("inline4");
  params_.banks.resize(params_.fireAngles.size(), 0);
  for (size_t i = 0; i < params_.fireAngles.size(); ++i) {
    Cylinder c;
    float a = std::fmod(params_.fireAngles[i], 720.0f);
    c.offset = (a < 0.0f ? a + 720.0f : a) / 720.0f;
    c.bank = std::clamp(params_.banks[i], 0, 1);
    if (c.bank == 1) bankCount_ = 2;
    cylinders_.push_back(c);
  }
  calibrate_ = calibrate;
  seed_ = seed;
}

EngineVoice::~EngineVoice() = default;

float EngineVoice::Loudness(EngineVoiceParams params, uint32_t seed, int sampleRate) {
  // The engine as it sounds at full throttle, over the low, middle and top of its revs.
  // Measured well below the limiter's knee, so the measure stays linear.
  constexpr float kProbeGain = 0.05f;
  constexpr int kBlock = 512;
  params.crackle = 0.0f;
  params.gain = kProbeGain;
  double sum = 0.0;
  int counted = 0;
  std::vector<float> block(kBlock);
  for (float share : {0.3f, 0.6f, 0.9f}) {
    EngineVoice probe(params, seed, false);
    probe.SetRPM(params.idleRPM + share * (params.redlineRPM - params.idleRPM));
    probe.SetThrottle(1.0f);
    for (int i = 0; i < 24; ++i) {
      probe.Render(block.data(), kBlock, sampleRate);
      if (i < 8) continue;
      for (float x : block) sum += static_cast<double>(x) * x;
      counted += kBlock;
    }
  }
  return static_cast<float>(std::sqrt(sum / std::max(1, counted))) / kProbeGain;
}

float EngineVoice::FiringFrequency(float rpm) const {
  return std::max(0.0f, rpm) / 60.0f * static_cast<float>(params_.cylinders()) * 0.5f * params_.pitch;
}

std::shared_ptr<AudioStream> EngineVoice::Side(int side) {
  // The side keeps the voice alive; the voice is shared by the car and both sources.
  return std::make_shared<SideStream>(shared_from_this(), side);
}

void EngineVoice::Prepare(int sampleRate) {
  if (rate_ == sampleRate) return;
  rate_ = sampleRate;
  // Every engine is set to one level at full throttle, times its own gain: more cylinders or a
  // bigger pipe never make an engine quieter by accident.
  if (calibrate_) {
    float loud = Loudness(params_, seed_, sampleRate);
    calibration_ = loud > 1e-6f ? kFullThrottleLevel / loud : 1.0f;
  }
  float rate = static_cast<float>(sampleRate);
  for (size_t b = 0; b < pipes_.size(); ++b) {
    Pipe& p = pipes_[b];
    float ms = params_.pipeMs.empty() ? 3.0f : params_.pipeMs[std::min(b, params_.pipeMs.size() - 1)];
    p.line.assign(std::max<size_t>(1, static_cast<size_t>(ms * 0.001f * rate)), 0.0f);
    p.at = 0;
    p.damping.Set(params_.pipeDamping, sampleRate);
  }
  haas_.assign(std::max<size_t>(1, static_cast<size_t>(kHaasSeconds * rate)), 0.0f);
  for (auto& f : intakeFilter_) f.Set(params_.intakeHz, 1.2f, sampleRate);
  wobble_.Set(3.0f, sampleRate);
}

void EngineVoice::RenderSides(float* left, float* right, int frames, int sampleRate) {
  // Everything the engine makes lies well below a quarter of the usual output rates (the
  // muffler sees to that), so it is made at half the rate and doubled on the way out.
  if (sampleRate < 32000) {
    Synthesise(left, right, frames, sampleRate);
    return;
  }
  int i = 0;
  if (frames > 0 && has_spare_) {
    left[0] = spare_[0];
    right[0] = spare_[1];
    has_spare_ = false;
    i = 1;
  }
  int inner = (frames - i + 1) / 2;
  if (inner <= 0) return;
  inner_[0].resize(static_cast<size_t>(inner));
  inner_[1].resize(static_cast<size_t>(inner));
  Synthesise(inner_[0].data(), inner_[1].data(), inner, sampleRate / 2);
  for (int k = 0; k < inner; ++k) {
    float x[2] = {inner_[0][k], inner_[1][k]};
    // Half way from the last sample, then the sample itself.
    float* sides[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
      float mid = 0.5f * (before_[c] + x[c]);
      sides[c][i] = mid;
      if (i + 1 < frames) sides[c][i + 1] = x[c];
      else spare_[c] = x[c];
      before_[c] = x[c];
    }
    if (i + 1 >= frames) has_spare_ = true;
    i += 2;
  }
}

void EngineVoice::Synthesise(float* left, float* right, int frames, int sampleRate) {
  Prepare(sampleRate);
  const EngineVoiceParams& p = params_;
  float rate = static_cast<float>(sampleRate);
  float dt = 1.0f / rate;
  float rpmTarget = std::clamp(rpm_.load(std::memory_order_relaxed), 0.0f, p.redlineRPM * 1.2f);
  float throttleTarget = std::clamp(throttle_.load(std::memory_order_relaxed), 0.0f, 1.0f);
  if (rpm_now_ < 0.0f) {
    rpm_now_ = rpmTarget;
    throttle_now_ = throttleTarget;
  }
  float n = static_cast<float>(frames);
  float rpmStep = (rpmTarget - rpm_now_) / n;
  float throttleStep = (throttleTarget - throttle_now_) / n;
  float rpm = rpm_now_, load = throttle_now_;
  rpm_now_ = rpmTarget;
  throttle_now_ = throttleTarget;

  // Block-rate state: the muffler opens with the load, the turbo spools, the overrun is timed.
  float blockLoad = 0.5f * (load + throttleTarget);
  float blockRPM = 0.5f * (rpm + rpmTarget);
  float blockSeconds = n * dt;
  float mufflerHz = p.muffler + (p.mufflerLoad - p.muffler) * blockLoad;
  for (Pipe& pipe : pipes_) {
    pipe.muffler1.Set(std::min(mufflerHz, 0.45f * rate), sampleRate);
    pipe.muffler2.Set(std::min(mufflerHz * 1.3f, 0.45f * rate), sampleRate);
  }
  float revs = std::clamp((blockRPM - p.idleRPM) / std::max(1.0f, p.redlineRPM - p.idleRPM), 0.0f, 1.0f);
  float idleness = std::clamp(1.0f - (blockRPM - p.idleRPM) / std::max(1.0f, p.idleRPM), 0.0f, 1.0f);
  if (throttleTarget < 0.05f && revs > 0.35f) overrun_ += blockSeconds;
  else overrun_ = 0.0f;
  bool popping = p.crackle > 0.0f && overrun_ > 0.05f && overrun_ < 1.8f;
  if (p.turbo > 0.0f) {
    float boost = throttleTarget * std::clamp((revs - 0.15f) / 0.5f, 0.0f, 1.0f);
    float follow = boost > spool_ ? 1.6f : 4.0f;  // spools up slowly, falls fast once the throttle shuts
    if (lastThrottle_ > 0.5f && throttleTarget < 0.2f && spool_ > 0.35f) blowOff_ = std::max(blowOff_, spool_);
    spool_ += (boost - spool_) * std::min(1.0f, blockSeconds * follow);
    blowOffFilter_.Set(2200.0f + 1800.0f * blowOff_, 2.0f, sampleRate);
  }
  lastThrottle_ = throttleTarget;
  float blowOffFall = std::exp(-dt / 0.12f);
  float popFall = std::exp(-dt / 0.004f);
  float variation = p.variation * (1.0f + 2.0f * idleness);
  float turboGain = p.turbo * 0.05f;
  const float levelFloor = p.idleGain;
  // Near idle the few, low pulses would carry little of the engine's body: they are lifted.
  float lift = 1.0f + p.idleLift * idleness;
  int wobbleEvery = std::max(1, sampleRate / 12);
  // The flow's change, scaled to keep its level at 150 Hz.
  float radiate = rate / (synth::kTwoPi * 150.0f);
  float side0 = bankCount_ == 2 ? 0.8f : 1.0f, side1 = 1.0f - side0;

  for (int i = 0; i < frames; ++i) {
    rpm += rpmStep;
    load += throttleStep;
    // The idle drifts: a new random offset a dozen times a second, smoothed.
    if (++wobbleCount_ >= wobbleEvery) {
      wobbleCount_ = 0;
      wobbleHold_ = noise_.Next();
    }
    float wobble = wobble_.Next(wobbleHold_) * p.idleWobble * 2.0f * idleness;
    crank_ += std::max(0.0f, rpm) * (1.0f + wobble) * p.pitch / 120.0f * dt;
    crank_ -= std::floor(crank_);
    float width = (p.pulseWidth + (p.pulseWidthLoad - p.pulseWidth) * load) / 720.0f;
    float size = p.idlePulse + (1.0f - p.idlePulse) * load;
    float rushing = p.pulseNoise * (0.15f + 1.2f * load * load);

    float in[2] = {0.0f, 0.0f}, gush[2] = {0.0f, 0.0f};
    bool breathes = p.intake > 0.0f && load > 0.001f;
    float breathing = 0.0f;
    float rush = noise_.Next();
    for (Cylinder& c : cylinders_) {
      float u = crank_ - c.offset;
      if (u < 0.0f) u += 1.0f;
      if (u < c.last) {  // it fires
        c.size = size * (1.0f + variation * rush);
        if (popping && popNoise_.Next() * 0.5f + 0.5f < p.crackle * 0.3f)
          pipes_[c.bank].pop = std::max(pipes_[c.bank].pop, 0.5f + 0.5f * std::fabs(popNoise_.Next()));
      }
      c.last = u;
      if (u < width) {
        float pulse = c.size * ShapeAt(u / width);
        in[c.bank] += pulse;
        gush[c.bank] += pulse;
      }
      // The intake stroke, half a cycle on.
      float v = u - 0.5f;
      if (breathes && v >= 0.0f && v < 0.25f) breathing += ShapeAt(v * 4.0f);
    }

    float out[2] = {0.0f, 0.0f};
    for (int b = 0; b < bankCount_; ++b) {
      Pipe& pipe = pipes_[b];
      float x = in[b] + pipe.pop * popNoise_.Next() * 2.0f;
      pipe.pop *= popFall;
      // Pulses only push: the steady part never reaches the ear.
      float ac = x - pipe.dcIn + 0.995f * pipe.dcOut;
      pipe.dcIn = x;
      pipe.dcOut = ac;
      float back = pipe.damping.Next(pipe.line[pipe.at]);
      float y = ac + p.reflection * back;
      pipe.line[pipe.at] = y;
      if (++pipe.at == pipe.line.size()) pipe.at = 0;
      // What leaves the tailpipe is heard as the change of the flow, which is what makes the
      // sharp pulses of a loaded engine bright; the gas rushes with each pulse.
      float radiated = (y - pipe.last) * radiate + 0.5f * y;
      pipe.last = y;
      radiated += gush[b] * rushing * noise_.Next();
      out[b] = pipe.muffler2.Next(pipe.muffler1.Next(radiated));
    }
    float l = side0 * out[0] + side1 * out[1];
    float r = side1 * out[0] + side0 * out[1];
    if (bankCount_ == 1) {
      r = haas_[haas_at_];
      haas_[haas_at_] = out[0];
      if (++haas_at_ == haas_.size()) haas_at_ = 0;
    }

    float open = load * std::sqrt(load);
    float intake = p.intake * open * (0.35f + breathing);
    l += intake * intakeFilter_[0].Next(intakeNoise_[0].Next());
    r += intake * intakeFilter_[1].Next(intakeNoise_[1].Next());

    if (p.turbo > 0.0f) {
      turboPhase_ += p.turboHz * (0.35f + 0.65f * spool_) * dt;
      turboPhase_ -= std::floor(turboPhase_);
      float whistle = turboGain * spool_ * spool_ * std::sin(synth::kTwoPi * turboPhase_);
      float hiss = blowOff_ * p.turbo * 0.5f * blowOffFilter_.Next(popNoise_.Next());
      blowOff_ *= blowOffFall;
      l += whistle + hiss;
      r += whistle + hiss;
    }

    float level = p.gain * calibration_ * (levelFloor + (1.0f - levelFloor) * load) * lift;
    left[i] = SoftLimit(l * level);
    right[i] = SoftLimit(r * level);
  }
}

void EngineVoice::Render(float* out, int frames, int sampleRate) {
  left_.resize(static_cast<size_t>(frames));
  right_.resize(static_cast<size_t>(frames));
  RenderSides(left_.data(), right_.data(), frames, sampleRate);
  for (int i = 0; i < frames; ++i) out[i] = 0.5f * (left_[i] + right_[i]);
}

void EngineVoice::Pull(int side, float* out, int frames, int sampleRate) {
  side = std::clamp(side, 0, 1);
  std::vector<float>& mine = fifo_[side];
  std::vector<float>& other = fifo_[1 - side];
  auto want = static_cast<size_t>(frames);
  if (mine.size() < want) {
    int more = static_cast<int>(want - mine.size());
    left_.resize(static_cast<size_t>(more));
    right_.resize(static_cast<size_t>(more));
    RenderSides(left_.data(), right_.data(), more, sampleRate);
    const std::vector<float>& mineNew = side == 0 ? left_ : right_;
    const std::vector<float>& otherNew = side == 0 ? right_ : left_;
    mine.insert(mine.end(), mineNew.begin(), mineNew.end());
    other.insert(other.end(), otherNew.begin(), otherNew.end());
    if (other.size() > kMaxAhead) other.erase(other.begin(), other.end() - static_cast<std::ptrdiff_t>(kMaxAhead));
  }
  std::copy(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(want), out);
  mine.erase(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(want));
}

}  // namespace pl
