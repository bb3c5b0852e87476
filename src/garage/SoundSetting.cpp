#include "garage/SoundSetting.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "progress/SoundPreference.h"

namespace pl {

void SoundSetting::Bind(Registry& r) {
  r.Bind("SetSoundOn", &SoundSetting::SetSoundOn);
  r.Bind("SetSoundVolume", &SoundSetting::SetSoundVolume);
}

void SoundSetting::Start() {
  sound_preference::Stored s = sound_preference::Read(engine());
  if (Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(s.on);
  if (Slider* v = volume.get()) v->SetValueWithoutNotify(s.volume);
  sound_preference::Apply(engine());
}

void SoundSetting::SetSoundOn(bool on) { sound_preference::StoreOn(engine(), on); }

void SoundSetting::SetSoundVolume(float volume01) { sound_preference::StoreVolume(engine(), volume01); }

}  // namespace pl
