#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pl {

struct AudioClip;
class AudioStream;
class AudioSystem;

// A sound that comes from its object: it follows the object's transform, and the velocity of
// the rigid body it belongs to for the Doppler shift. Game code only sets these fields and calls
// Play/Stop/PlayOneShot; the audio system turns them into mixer work at the end of the frame.
class AudioSource : public Component {
 public:
  ~AudioSource() override;

  // What plays: a clip (looped or once), or a stream that is rendered as it plays.
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioStream> stream;
  bool loop = false;
  float volume = 1.0f;  // 0 and up
  float pitch = 1.0f;   // playback rate of a clip; streams set their own pitch
  // False: heard at the listener, unpanned and without distance (interface sounds).
  bool spatial = true;
  float minDistance = 5.0f;   // metres at which the volume starts to fall
  float maxDistance = 250.0f;  // metres beyond which it falls no more

  void Play();
  void Stop();
  // Plays a clip once from this object's place, over whatever the source is playing.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float gain = 1.0f);
  // Whether it should be playing (true from Play until Stop, or until a non-looped clip ends).
  bool isPlaying() const { return wants_play_; }

 protected:
  void OnAttached() override;

 private:
  friend class AudioSystem;
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float gain;
  };
  AudioSystem* system_ = nullptr;
  bool wants_play_ = false;
  bool restart_ = false;
  std::vector<OneShot> one_shots_;
  Vec3 last_position_{0.0f};  // for the velocity of a source without a rigid body
  bool placed_ = false;
};

}  // namespace pl
