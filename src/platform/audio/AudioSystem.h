#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOptions.h"
#include "platform/engine/EngineSystem.h"
#include "platform/engine/Math.h"

namespace pl {

struct AudioClip;
class AudioSource;
class SoundBank;
class WavWriter;
namespace audio_detail {
class Mixer;
}

// The engine's sound: at the end of every frame it moves the listener to the active camera,
// brings every AudioSource's voice up to date, and renders exactly the frame's game time of the
// mix (the WAV file, the tests' capture and the sound card all get the same samples). The
// listener's gain is the player's Sound setting, and is zero while something covers the game;
// the world (every AudioSource) can be muted on its own while the interface sounds at the
// listener go on. Every OpenAL call is made here, on the frame's thread. Without a device the
// game runs on silently; that is said once in the log.
class AudioSystem : public EngineSystem {
 public:
  // The engine's sound, made and registered (as system and service) on first call.
  static AudioSystem& Install(Engine& engine, const AudioOptions& options = {});
  static AudioSystem* Of(const Engine& engine);
  // Plays a clip of the current engine's bank at the listener; nothing without sound or clip.
  static void PlayInterface(const std::string& clipName, float gain = 1.0f);

  ~AudioSystem() override;

  // True while the mix is being rendered (the in-memory device opened).
  bool hasDevice() const;
  // True while the mix also goes to a sound card.
  bool hasPlayback() const;
  int sampleRate() const { return options_.sampleRate; }

  void SetBank(std::shared_ptr<const SoundBank> bank) { bank_ = std::move(bank); }
  const SoundBank* bank() const { return bank_.get(); }

  // A clip at the listener: unpanned, no distance, over everything else.
  void PlayAtListener(std::shared_ptr<AudioClip> clip, float gain = 1.0f, float pitch = 1.0f);

  // The player's Sound setting: on/off and a volume of 0 to 1.
  void SetSetting(bool on, float volume);
  bool settingOn() const { return setting_on_; }
  float settingVolume() const { return setting_volume_; }
  // While any cover is on (a full-screen ad), the game is silent. Each on needs its off.
  void Cover(bool on);
  bool covered() const { return covers_ > 0; }
  // The listener gain the mix has now (it fades towards the target).
  float listenerGain() const { return gain_; }
  // Fades the world out (every source on an object: engines, tyres, impacts) while any holder
  // asks for it; sounds at the listener still play. A holder that is destroyed lets go, so a
  // finished race's mute ends with its scene.
  void MuteWorld(const Object* holder, bool on);
  bool worldMuted() const { return !world_mutes_.empty(); }
  float worldGain() const { return world_gain_; }

  // Keeps every rendered frame in memory, interleaved stereo (for tests and benchmarks).
  void SetCapture(bool on) { capture_ = on; }
  const std::vector<float>& captured() const { return captured_; }
  void ClearCapture() { captured_.clear(); }
  uint64_t framesRendered() const { return frames_rendered_; }
  // True while the mix is written to the WAV file of the options.
  bool recording() const { return wav_ != nullptr; }
  // Finishes the WAV file; also done when the system goes.
  void CloseWav();

  void EndRender(Engine& engine) override;
  void Destroying(Object* object) override;

  // Called by the sources themselves.
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

 private:
  AudioSystem(Engine& engine, const AudioOptions& options);
  float TargetGain(const Engine& engine) const;

  AudioOptions options_;
  std::unique_ptr<audio_detail::Mixer> mixer_;
  std::shared_ptr<const SoundBank> bank_;
  std::vector<AudioSource*> sources_;
  bool setting_on_ = true;
  float setting_volume_ = 1.0f;
  int covers_ = 0;
  std::vector<const Object*> world_mutes_;
  float world_gain_ = 1.0f;
  float gain_ = -1.0f;  // not mixed yet: starts at the target
  double mixed_seconds_ = 0.0;  // game time the mix has followed
  uint64_t frames_rendered_ = 0;
  bool capture_ = false;
  std::vector<float> captured_;
  std::vector<float> mix_;
  std::unique_ptr<WavWriter> wav_;
  Vec3 listener_position_{0.0f};
  bool listener_placed_ = false;
};

}  // namespace pl
