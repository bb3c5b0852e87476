#include "car/CarSound.h"

#include <algorithm>
#include <cmath>

#include "car/EngineVoice.h"
#include "car/EngineSpeed.h"
#include "car/RoadSurface.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundBank.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/CarController.h"

namespace pl {
namespace {

// The "car" section of the sounds file: how hard things must be to be heard.
struct CarTuning {
  float impactMinDeltaV = 0.8f;  // m/s of velocity change a contact must give to be heard
  float impactFullDeltaV = 6.0f;  // m/s at which an impact plays at full volume
  float squealMinSlip = 0.15f;
  float squealFullSlip = 0.7f;
  float squealMinSpeed = 8.0f;  // km/h
  float rumbleFullSuspensionSpeed = 0.8f;  // m/s
  float windFullSpeed = 220.0f;  // km/h
  float engineVolume = 1.0f;
  float squealVolume = 0.6f;
  float rumbleVolume = 0.7f;
  float windVolume = 0.35f;
  float nitroVolume = 0.5f;
  float shiftVolume = 0.5f;
  float handbrakeVolume = 0.6f;

  static CarTuning From(const nlohmann::json& j) {
    CarTuning t;
    auto read = [&j](const char* key, float& out) {
      auto it = j.find(key);
      // A key that is absent, not a number or not finite keeps its default; a negative value
      // becomes 0.
      if (it != j.end() && it->is_number() && std::isfinite(it->get<float>())) out = std::max(0.0f, it->get<float>());
    };
    read("impactMinDeltaV", t.impactMinDeltaV);
    read("impactFullDeltaV", t.impactFullDeltaV);
    read("squealMinSlip", t.squealMinSlip);
    read("squealFullSlip", t.squealFullSlip);
    read("squealMinSpeed", t.squealMinSpeed);
    read("rumbleFullSuspensionSpeed", t.rumbleFullSuspensionSpeed);
    read("windFullSpeed", t.windFullSpeed);
    read("engineVolume", t.engineVolume);
    read("squealVolume", t.squealVolume);
    read("rumbleVolume", t.rumbleVolume);
    read("windVolume", t.windVolume);
    read("nitroVolume", t.nitroVolume);
    read("shiftVolume", t.shiftVolume);
    read("handbrakeVolume", t.handbrakeVolume);
    // Keeps the upper end above the lower one, so Ramp has a range to divide by: a minimum and
    // full value both of 6 give 6 and 6.01.
    t.impactFullDeltaV = std::max(t.impactFullDeltaV, t.impactMinDeltaV + 0.01f);
    t.squealFullSlip = std::max(t.squealFullSlip, t.squealMinSlip + 0.01f);
    return t;
  }
};

float Ramp(float x, float lo, float hi) { return std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f); }

const CarTuning& TuningOf(const SoundBank& bank) {
  // One bank per run; the tuning is read with it.
  static const SoundBank* read = nullptr;
  static CarTuning tuning;
  if (read != &bank) {
    tuning = CarTuning::From(bank.Section("car"));
    read = &bank;
  }
  return tuning;
}

}  // namespace

// Starts a loop silently and leaves it running; Update only moves its volume and pitch. Call it
// after Start has checked the audio system, which is used here without a test.
AudioSource* CarSound::Loop(const char* clipName, float minDistance) {
  const SoundBank* bank = AudioSystem::Of(engine())->bank();
  auto* s = gameObject()->AddComponent<AudioSource>();
  s->clip = bank ? bank->Clip(clipName) : nullptr;
  s->loop = true;
  s->volume = 0.0f;
  s->minDistance = minDistance;
  s->Play();
  return s;
}

void CarSound::Start() {
  AudioSystem* audio = AudioSystem::Of(engine());
  const SoundBank* bank = audio ? audio->bank() : nullptr;
  if (!audio || !bank || !audio->hasDevice()) {
    // Nobody hears this car: no voice, no road look-ups, no per-frame work at all.
    SetEnabled(false);
    return;
  }
  active_ = true;
  controller_ = GetComponent<CarController>();
  if (!roughness)
    if (RoadSurface* road = engine().FindObjectOfType<RoadSurface>()) {
      Ref<RoadSurface> ref(road);
      // The car keeps its place along the centre line from wheel to wheel and frame to frame.
      auto place = std::make_shared<size_t>(RoadSurface::kNoPlace);
      roughness = [ref, place](Vec3 p) {
        RoadSurface* r = ref.get();
        return r ? r->RoughnessAt(p, place.get()) : 0.0f;
      };
    }
  body_ = gameObject()->GetComponentInParent<Rigidbody>();

  voice_ = std::make_shared<EngineVoice>(EngineVoiceParams::ForKind(bank->Section("engines"), kind, variant),
                                         static_cast<uint32_t>(variant + 1));
  CarController* car = controller_.get();
  if (car && car->canControl) {
    // The player's own engine, heard from close behind: its two sides from either side of the car.
    for (int side = 0; side < 2; ++side) {
      GameObject* at = engine().CreateObject(side == 0 ? "EngineLeft" : "EngineRight", transform());
      // Set wider than the car itself, so the chase camera hears them apart.
      at->transform()->localPosition = {side == 0 ? -1.5f : 1.5f, 0.4f, 0.0f};
      auto* e = at->AddComponent<AudioSource>();
      e->stream = voice_->Side(side);
      e->minDistance = 6.0f;
      e->Play();
      (side == 0 ? engine_ : engine_right_) = e;
    }
  } else {
    auto* e = gameObject()->AddComponent<AudioSource>();
    e->stream = voice_;
    e->minDistance = 6.0f;
    e->Play();
    engine_ = e;
  }
  if (car) speed_model_ = EngineSpeed(car->setup.minEngineRPM, car->setup.maxEngineRPM);
  squeal_ = Loop("tyre_squeal", 6.0f);
  rumble_ = Loop("rumble", 5.0f);
  wind_ = Loop("wind", 4.0f);
  nitro_ = Loop("nitro", 5.0f);
  impact_ = bank->Clip("impact");
  shift_ = bank->Clip("gear_shift");
  handbrake_ = bank->Clip("handbrake");
  rpm_ = voice_->params().idleRPM;
  voice_->SetRPM(rpm_);
}

void CarSound::FixedUpdate() {
  if (!active_) return;
  // The physics step reports after FixedUpdate: this reads the step before.
  if (Rigidbody* rb = body_.get()) peak_impulse_ = std::max(peak_impulse_, rb->contactImpulse());
}

// Picks the first gear whose top speed is above the car's and places the revs within it. With tops
// of 40 and 80, idle 1000 and redline 7000, 60 km/h is halfway through second: 0.4 + 0.52 * 0.5 =
// 0.66, or 4960 rpm. Past the last top speed the revs hold at 92% of the range; with no gears
// listed they stay at idle.
float CarSound::VirtualRPM(float speedKmh) {
  const EngineVoiceParams& p = voice_->params();
  float lo = 0.0f;
  for (size_t g = 0; g < p.gearTopSpeeds.size(); ++g) {
    float top = p.gearTopSpeeds[g];
    if (speedKmh < top || g + 1 == p.gearTopSpeeds.size()) {
      // The upper end is kept at least 1 km/h above lo, so equal or falling top speeds can't make
      // the range zero.
      float k = Ramp(speedKmh, lo, std::max(top, lo + 1.0f));
      // First gear pulls from idle; each later one starts where the shift dropped the revs.
      float from = g == 0 ? 0.0f : 0.4f;
      return p.idleRPM + (p.redlineRPM - p.idleRPM) * (from + (0.92f - from) * k);
    }
    lo = top;
  }
  return p.idleRPM;
}

void CarSound::Update() {
  if (!active_ || !voice_) return;
  const SoundBank* bank = AudioSystem::Of(engine())->bank();
  const CarTuning& t = TuningOf(*bank);
  float dt = engine().time().deltaTime();
  Rigidbody* rb = body_.get();
  float speed = rb ? glm::length(rb->velocity()) * 3.6f : 0.0f;
  CarController* car = controller_.get();

  float throttle = 0.0f;
  bool nitro = false, handbrake = false;
  if (car) {
    nitro = car->nitroActive();
    handbrake = car->handbrakeInput > 0.5f && speed > t.squealMinSpeed;
    bool shifting = car->changingGear;
    if ((shifting && !was_shifting_) || (gear_ >= 0 && car->currentGear != gear_ && !shifting))
      if (AudioSource* e = engine_.get()) e->PlayOneShot(shift_, t.shiftVolume);
    was_shifting_ = shifting;
    gear_ = car->currentGear;
    EngineSpeed::Drive d;
    float pedal = car->direction > 0 ? car->gasInput : car->brakeInput;
    // Off the throttle while the clutch is out for a gear change.
    d.throttle = car->engineRunning && !shifting ? pedal : 0.0f;
    d.wheelRPM = car->engineRPM();
    d.coupled = car->engineRunning && !shifting && !car->held;
    d.firstGear = car->currentGear == 0;
    d.speedKmh = std::fabs(car->forwardSpeed());
    speed_model_.Step(dt, d);
    const EngineVoiceParams& p = voice_->params();
    rpm_ = p.idleRPM + speed_model_.share() * (p.redlineRPM - p.idleRPM);
    throttle = speed_model_.load();
  } else {
    rpm_ = VirtualRPM(speed);
    throttle = dt > 0.0f && speed >= last_speed_ - 0.01f && speed > 1.0f ? 1.0f : 0.3f;
  }
  last_speed_ = speed;
  load_ = throttle;
  voice_->SetRPM(rpm_);
  voice_->SetThrottle(throttle);
  float sides = engine_right_ ? 0.6f : 1.0f;
  for (const Ref<AudioSource>& source : {engine_, engine_right_})
    if (AudioSource* e = source.get()) e->volume = t.engineVolume * sides;

  float slip = 0.0f, bump = 0.0f, rough = 0.0f;
  int grounded = 0;
  if (rb)
    for (WheelCollider* w : rb->wheels()) {
      if (!w->isGrounded()) continue;
      ++grounded;
      slip = std::max(slip, w->slip());
      bump += std::fabs(w->suspensionSpeed());
      if (roughness) rough = std::max(rough, roughness(w->contactPoint()));
    }
  if (grounded > 0) bump /= static_cast<float>(grounded);
  float moving = Ramp(speed, t.squealMinSpeed, t.squealMinSpeed * 3.0f);
  float squeal = Ramp(slip, t.squealMinSlip, t.squealFullSlip) * moving;
  if (handbrake) squeal = std::max(squeal, 0.7f * moving);
  // The tyres' grip flickers step by step; the ear hears a squeal that builds and dies away.
  float follow = squeal > squeal_level_ ? 12.0f : 4.0f;
  squeal_level_ += (squeal - squeal_level_) * std::min(1.0f, dt * follow);
  squeal = squeal_level_;
  if (AudioSource* s = squeal_.get()) {
    s->volume = squeal * t.squealVolume;
    s->pitch = 0.9f + 0.25f * slip;
  }
  float rumble = std::max(Ramp(bump, 0.05f, t.rumbleFullSuspensionSpeed), rough) * Ramp(speed, 3.0f, 30.0f);
  if (AudioSource* s = rumble_.get()) {
    s->volume = rumble * t.rumbleVolume;
    s->pitch = 0.7f + speed / 300.0f;
  }
  float wind = Ramp(speed, 20.0f, t.windFullSpeed);
  if (AudioSource* s = wind_.get()) {
    s->volume = wind * wind * t.windVolume;
    s->pitch = 0.8f + 0.6f * wind;
  }
  if (AudioSource* s = nitro_.get()) s->volume = nitro ? t.nitroVolume : 0.0f;
  if (handbrake && !handbrake_on_)
    if (AudioSource* e = engine_.get()) e->PlayOneShot(handbrake_, t.handbrakeVolume);
  handbrake_on_ = handbrake;

  // An impact is the rise of the contact impulse; a car leaning on a wall stays quiet.
  impact_cooldown_ = std::max(0.0f, impact_cooldown_ - dt);
  float mass = rb ? std::max(1.0f, rb->mass()) : 1000.0f;
  float deltaV = peak_impulse_ / mass;
  if (deltaV >= t.impactMinDeltaV && peak_impulse_ > last_impulse_ * 1.5f && impact_cooldown_ <= 0.0f) {
    float gain = Ramp(deltaV, t.impactMinDeltaV * 0.5f, t.impactFullDeltaV);
    if (AudioSource* e = engine_.get()) e->PlayOneShot(impact_, gain);
    impact_cooldown_ = 0.25f;
  }
  last_impulse_ = peak_impulse_;
  peak_impulse_ = 0.0f;
}

int CarSound::engineSourceCount() const { return engine_right_.get() ? 2 : 1; }

void CarSound::OnDestroy() { active_ = false; }

}  // namespace pl
