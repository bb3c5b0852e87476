/*
 * Turns play requests into flags and a queue that the audio system reads at the end of the frame.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace pl {

AudioSource::~AudioSource() {
  if (system_) system_->Unregister(this);
}

void AudioSource::OnAttached() {
  if (Engine* e = Engine::CurrentOrNull())
    if (AudioSystem* s = AudioSystem::Of(*e)) s->Register(this);
}

void AudioSource::Play() {
  wants_play_ = true;
  restart_ = true;
}

void AudioSource::Stop() {
  wants_play_ = false;
  restart_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float gain) {
  // Without a system nothing would drain the queue, so the request is dropped.
  if (oneShot && system_) one_shots_.push_back({std::move(oneShot), gain});
}

}  // namespace pl
