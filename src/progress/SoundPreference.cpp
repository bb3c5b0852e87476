#include "progress/SoundPreference.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/store/SettingsStore.h"
#include "progress/Keys.h"

namespace pl::sound_preference {
namespace {

float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

}  // namespace

Stored Read(const Engine& engine) {
  Stored s;
  const SettingsStore* store = engine.Service<SettingsStore>();
  if (!store) return s;
  s.on = store->GetInt(keys::kSoundOff) == 0;
  if (store->HasKey(keys::kSoundVolume)) s.volume = Volume(store->GetFloat(keys::kSoundVolume));
  return s;
}

void Apply(Engine& engine) {
  if (AudioSystem* audio = AudioSystem::Of(engine)) {
    Stored s = Read(engine);
    audio->SetSetting(s.on, s.volume);
  }
}

void StoreOn(Engine& engine, bool on) {
  SettingsStore* store = engine.Service<SettingsStore>();
  if (!store) return;
  store->SetInt(keys::kSoundOff, on ? 0 : 1);
  Apply(engine);
}

void StoreVolume(Engine& engine, float volume01) {
  SettingsStore* store = engine.Service<SettingsStore>();
  if (!store) return;
  store->SetFloat(keys::kSoundVolume, Volume(volume01));
  Apply(engine);
}

}  // namespace pl::sound_preference
