#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class Engine;
class Slider;
class Toggle;

// The garage menu's Sound setting: an on/off toggle and a volume slider, stored in the settings
// store and given to the sound layer as they change. The stored values apply from start-up.
class SoundSetting : public Behaviour {
  PL_BEHAVIOUR(SoundSetting)
 public:
  static void Bind(Registry& r);
  // Gives the stored setting to the engine's sound layer (nothing without one).
  static void ApplyStored(Engine& engine);

  Ref<Toggle> toggle;
  Ref<Slider> volume;

  // Shows the stored setting on the controls.
  void Start() override;
  void SetSoundOn(bool on);
  void SetSoundVolume(float volume01);
};

}  // namespace pl
