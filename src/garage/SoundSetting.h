#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class Slider;
class Toggle;

// The garage menu's Sound setting: an on/off toggle and a volume slider showing the stored
// setting and storing it as they change (progress/SoundPreference keeps and applies it).
class SoundSetting : public Behaviour {
  PL_BEHAVIOUR(SoundSetting)
 public:
  static void Bind(Registry& r);

  Ref<Toggle> toggle;
  Ref<Slider> volume;

  // Shows the stored setting on the controls.
  void Start() override;
  void SetSoundOn(bool on);
  void SetSoundVolume(float volume01);
};

}  // namespace pl
