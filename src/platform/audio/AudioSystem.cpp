#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/WavWriter.h"
#include "platform/audio/internal/Mixer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/physics/Rigidbody.h"

namespace pl {
namespace {

// A jump of more than this in one frame is a cut or a teleport, not movement: no Doppler.
constexpr float kMaxSpeed = 120.0f;  // m/s

// Moving 1 m in 0.02 s gives 50 m/s and is kept; 10 m in the same time gives 500 m/s and counts as
// standing still. A zero dt would divide by zero, so it gives no velocity.
Vec3 FrameVelocity(Vec3 from, Vec3 to, float dt) {
  if (dt <= 0.0f) return Vec3(0.0f);
  Vec3 v = (to - from) / dt;
  return glm::length(v) > kMaxSpeed ? Vec3(0.0f) : v;
}

// The camera the player looks through: the main camera while it draws, else the deepest one
// that draws to the screen.
Camera* ActiveCamera(const Engine& engine) {
  if (Camera* main = Camera::main(); main && main->enabled) return main;
  Camera* best = nullptr;
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->enabled && !c->targetTexture && (!best || c->depth > best->depth)) best = c;
  return best;
}

}  // namespace


AudioSystem& AudioSystem::Install(Engine& engine, const AudioOptions& options) {
  // A second call returns the existing system and ignores its options.
  if (AudioSystem* s = engine.Service<AudioSystem>()) return *s;
  auto* s = new AudioSystem(engine, options);
  engine.AdoptSystem(std::unique_ptr<EngineSystem>(s));
  engine.SetService<AudioSystem>(s);
  // Sources attached before this point found no system to register with, so they are picked up
  // here.
  for (GameObject* go : engine.AllObjects())
    for (const auto& c : go->components())
      if (auto* source = dynamic_cast<AudioSource*>(c.get())) s->Register(source);
  return *s;
}

AudioSystem* AudioSystem::Of(const Engine& engine) { return engine.Service<AudioSystem>(); }

void AudioSystem::PlayInterface(const std::string& clipName, float gain) {
  Engine* e = Engine::CurrentOrNull();
  AudioSystem* s = e ? Of(*e) : nullptr;
  // Without a mix there is nothing to play it into, so the clip is not even rendered.
  if (!s || !s->bank_ || !s->mixer_) return;
  if (auto clip = s->bank_->Clip(clipName)) s->PlayAtListener(std::move(clip), gain);
}

AudioSystem::AudioSystem(Engine&, const AudioOptions& options) : options_(options) {
  options_.sampleRate = std::clamp(options_.sampleRate, 8000, 192000);
  if (!options_.enabled) {
    Log::Info("Sound is off for this run");
    return;
  }
  std::string why;
  mixer_ = audio_detail::Mixer::Open(options_, &why);
  // A null mixer is a normal state from here on, so the code that uses it has to check for it.
  if (!mixer_) {
    Log::Info("No sound device (" + why + "): the game goes on without sound");
    return;
  }
  // A failed playback device leaves the mixer in place, so the mix can still be rendered and
  // recorded.
  if (options_.playback && !mixer_->OpenPlayback(options_.playbackDevice, &why))
    Log::Info("No sound output (" + why + "): the game goes on without sound");
  if (!options_.wavOut.empty()) {
    wav_ = std::make_unique<WavWriter>();
    if (!wav_->Open(options_.wavOut, options_.sampleRate, &why)) {
      Log::Warning("The mix is not recorded: " + why);
      wav_.reset();
    }
  }
}

AudioSystem::~AudioSystem() {
  // Sources may outlive the system; clearing the pointer keeps their destructors from calling into
  // it.
  for (AudioSource* s : sources_) s->system_ = nullptr;
  CloseWav();
}

bool AudioSystem::hasDevice() const { return mixer_ != nullptr; }
bool AudioSystem::hasPlayback() const { return mixer_ && mixer_->hasPlayback(); }

void AudioSystem::CloseWav() {
  if (wav_) wav_->Close();
}

void AudioSystem::PlayAtListener(std::shared_ptr<AudioClip> clip, float gain, float pitch) {
  if (!mixer_ || !clip) return;
  audio_detail::Placement p;
  p.spatial = false;
  p.gain = gain;
  p.pitch = pitch;
  mixer_->OneShot(clip, p);
}

void AudioSystem::SetSetting(bool on, float volume) {
  setting_on_ = on;
  // NaN or infinity counts as full volume, since clamping a NaN would not remove it.
  setting_volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

// Covers are counted: after two on and one off the sound is still muted. An extra off stops at
// zero, so it can't cancel a later cover.
void AudioSystem::Cover(bool on) { covers_ = std::max(0, covers_ + (on ? 1 : -1)); }

float AudioSystem::TargetGain(const Engine&) const {
  if (!setting_on_ || covers_ > 0) return 0.0f;
  return setting_volume_;
}

void AudioSystem::MuteWorld(const Object* holder, bool on) {
  auto it = std::find(world_mutes_.begin(), world_mutes_.end(), holder);
  if (on && it == world_mutes_.end()) world_mutes_.push_back(holder);
  if (!on && it != world_mutes_.end()) world_mutes_.erase(it);
}

void AudioSystem::Register(AudioSource* source) {
  // Registering twice is harmless, which lets Install and OnAttached both offer the same source.
  if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return;
  source->system_ = this;
  sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return;
  sources_.erase(it);
  source->system_ = nullptr;
  // The mixer knows the voice by this pointer, so it must let go before the source is gone.
  if (mixer_) mixer_->Remove(source);
}

void AudioSystem::Destroying(Object* object) {
  if (auto* source = dynamic_cast<AudioSource*>(object)) Unregister(source);
  MuteWorld(object, false);
}

void AudioSystem::EndRender(Engine& engine) {
  float dt = engine.time().deltaTime();
  float worldTarget = world_mutes_.empty() ? 1.0f : 0.0f;
  float worldStep = options_.fadeSeconds > 0.0f ? dt / options_.fadeSeconds : 1.0f;
  world_gain_ = world_gain_ < worldTarget ? std::min(worldTarget, world_gain_ + worldStep)
                                          : std::max(worldTarget, world_gain_ - worldStep);
  if (!mixer_) {
    for (AudioSource* s : sources_) s->one_shots_.clear();
    return;
  }

  if (Camera* cam = ActiveCamera(engine)) {
    Transform* t = cam->transform();
    Vec3 at = t->position();
    Vec3 velocity = listener_placed_ ? FrameVelocity(listener_position_, at, dt) : Vec3(0.0f);
    listener_position_ = at;
    listener_placed_ = true;
    mixer_->SetListener(at, velocity, t->forward(), t->up());
  }

  for (AudioSource* s : sources_) {
    audio_detail::VoiceRequest r;
    GameObject* go = s->gameObject();
    r.play = s->wants_play_ && go && go->activeInHierarchy();
    // A silent loop costs the mixer as much as a loud one; it rests until it is heard again.
    if (s->loop && !s->stream && s->volume <= 0.0f) r.play = false;
    r.restart = s->restart_;
    s->restart_ = false;
    r.loop = s->loop;
    r.clip = s->clip;
    r.stream = s->stream;
    audio_detail::Placement& p = r.placement;
    p.spatial = s->spatial;
    p.gain = s->volume * world_gain_;
    p.pitch = s->pitch;
    p.minDistance = s->minDistance;
    p.maxDistance = s->maxDistance;
    p.position = s->transform()->position();
    if (Rigidbody* body = go ? go->GetComponentInParent<Rigidbody>() : nullptr) p.velocity = body->velocity();
    else if (s->placed_) p.velocity = FrameVelocity(s->last_position_, p.position, dt);
    s->last_position_ = p.position;
    s->placed_ = true;
    if (!mixer_->Update(s, r) && r.play && !r.loop && !r.stream) s->wants_play_ = false;
    for (const auto& shot : s->one_shots_) {
      audio_detail::Placement once = p;
      once.gain = shot.gain * world_gain_;
      once.pitch = 1.0f;
      mixer_->OneShot(shot.clip, once);
    }
    s->one_shots_.clear();
  }

  float target = TargetGain(engine);
  if (gain_ < 0.0f) gain_ = target;
  // The mix follows the game clock: after T seconds of game time it holds round(T * rate) frames.
  mixed_seconds_ += static_cast<double>(dt);
  auto due = static_cast<uint64_t>(std::llround(mixed_seconds_ * options_.sampleRate));
  if (due <= frames_rendered_) return;
  int frames = static_cast<int>(due - frames_rendered_);

  float step = options_.fadeSeconds > 0.0f ? 1.0f / (options_.fadeSeconds * options_.sampleRate) : 1.0f;
  mix_.resize(static_cast<size_t>(frames) * 2);
  for (int done = 0; done < frames;) {
    int n = std::min(frames - done, audio_detail::Mixer::kChunk);
    float move = step * static_cast<float>(n);
    gain_ = gain_ < target ? std::min(target, gain_ + move) : std::max(target, gain_ - move);
    mixer_->SetListenerGain(gain_);
    mixer_->RenderChunk(mix_.data() + static_cast<size_t>(done) * 2, n);
    done += n;
  }
  frames_rendered_ += static_cast<uint64_t>(frames);
  if (capture_) captured_.insert(captured_.end(), mix_.begin(), mix_.end());
  if (wav_ && !wav_->Write(mix_.data(), frames)) {
    Log::Warning("The mix is no longer recorded: " + wav_->stopReason());
    wav_->Close();
    wav_.reset();
  }
  if (mixer_->hasPlayback() && !mixer_->Play(mix_.data(), frames))
    Log::Info("The sound device was lost: the game goes on without sound");
}

}  // namespace pl
