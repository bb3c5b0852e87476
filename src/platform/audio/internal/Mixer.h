#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOptions.h"
#include "platform/engine/Math.h"

namespace pl {
struct AudioClip;
class AudioStream;
}  // namespace pl

namespace pl::audio_detail {

// Where and how a voice sounds, in the engine's space.
struct Placement {
  bool spatial = true;
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float gain = 1.0f;
  float pitch = 1.0f;
  float minDistance = 5.0f;
  float maxDistance = 250.0f;
};

struct VoiceRequest {
  bool play = false;
  bool restart = false;
  bool loop = false;
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioStream> stream;
  Placement placement;
};

// Owns the OpenAL devices: the loopback device the mix renders on, and (with a window) a sound
// card that plays the rendered mix through one streamed source.
class Mixer {
 public:
  // Null and the reason when the in-memory device cannot be opened.
  static std::unique_ptr<Mixer> Open(const AudioOptions& options, std::string* why);
  ~Mixer();

  // Opens the sound card; false and the reason when there is none.
  bool OpenPlayback(const std::string& device, std::string* why);
  bool hasPlayback() const { return playback_device_ != nullptr; }

  void SetListener(Vec3 position, Vec3 velocity, Vec3 forward, Vec3 up);
  void SetListenerGain(float gain);
  // Brings the voice of `key` up to date; returns whether it is still playing.
  bool Update(const void* key, const VoiceRequest& request);
  void Remove(const void* key);
  void OneShot(const std::shared_ptr<AudioClip>& clip, const Placement& placement);
  // Renders `frames` (at most kChunk) stereo frames, interleaved, feeding the streams first.
  void RenderChunk(float* interleaved, int frames);
  // Queues rendered frames on the sound card. False once the card is gone (it is then closed).
  bool Play(const float* interleaved, int frames);
  size_t voiceCount() const { return voices_.size(); }

  static constexpr int kChunk = 512;

 private:
  struct Voice;
  struct Impl;
  Mixer();
  unsigned BufferOf(const std::shared_ptr<AudioClip>& clip);
  void Start(Voice& v, const VoiceRequest& request);
  void StopVoice(Voice& v);
  void Feed(Voice& v);
  void Place(unsigned source, const Placement& p);
  void ReclaimOneShots();

  std::unique_ptr<Impl> impl_;
  void* playback_device_ = nullptr;
  std::map<const void*, std::unique_ptr<Voice>> voices_;
};

}  // namespace pl::audio_detail
