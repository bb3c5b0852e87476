/*
 * Keeps the sound switch and volume in the settings store and passes them on to the audio system.
 * Each path that applies sound goes through Read, so stored values are cleaned the same way at
 * start-up, when the menu opens and after a change. Without a store nothing happens.
 */
#include "garage/SoundSetting.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/store/SettingsStore.h"
#include "progress/Keys.h"

namespace pl {
namespace {

struct Stored {
  bool on = true;
  float volume = 1.0f;
};

Stored Read(const SettingsStore& store) {
  Stored s;
  // The stored number is an off flag, so 0 reads as on.
  s.on = store.GetInt(keys::kSoundOff) == 0;
  if (store.HasKey(keys::kSoundVolume)) {
    float v = store.GetFloat(keys::kSoundVolume);
    // A stored 1.7 becomes 1, and NaN, which clamp would let through, becomes full volume.
    s.volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  }
  return s;
}

void Apply(Engine& engine, const Stored& s) {
  if (AudioSystem* audio = AudioSystem::Of(engine)) audio->SetSetting(s.on, s.volume);
}

}  // namespace

void SoundSetting::Bind(Registry& r) {
  r.Bind("SetSoundOn", &SoundSetting::SetSoundOn);
  r.Bind("SetSoundVolume", &SoundSetting::SetSoundVolume);
}

void SoundSetting::ApplyStored(Engine& engine) {
  if (SettingsStore* store = engine.Service<SettingsStore>()) Apply(engine, Read(*store));
}

void SoundSetting::Start() {
  SettingsStore* store = engine().Service<SettingsStore>();
  if (!store) return;
  Stored s = Read(*store);
  // Set without notifying, so showing the stored state does not count as a change.
  if (Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(s.on);
  if (Slider* v = volume.get()) v->SetValueWithoutNotify(s.volume);
  Apply(engine(), s);
}

void SoundSetting::SetSoundOn(bool on) {
  SettingsStore* store = engine().Service<SettingsStore>();
  if (!store) return;
  store->SetInt(keys::kSoundOff, on ? 0 : 1);
  Apply(engine(), Read(*store));
}

void SoundSetting::SetSoundVolume(float volume01) {
  SettingsStore* store = engine().Service<SettingsStore>();
  if (!store) return;
  store->SetFloat(keys::kSoundVolume, std::isfinite(volume01) ? std::clamp(volume01, 0.0f, 1.0f) : 1.0f);
  Apply(engine(), Read(*store));
}

}  // namespace pl
