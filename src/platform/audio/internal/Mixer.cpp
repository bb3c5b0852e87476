/*
 * Mixes the game's voices through an OpenAL loopback device, which renders into the caller's
 * memory only when asked, and can pass finished blocks on to a second context on a real sound
 * card. After Open, Update and Remove manage lasting voices under a caller's key, OneShot plays
 * clips on a pool of reused sources, RenderChunk produces the next samples and Play queues samples
 * for the card. OpenAL calls act on whichever context is current, so Play and OpenPlayback switch
 * back to the loopback context before they return.
 */
#include "platform/audio/internal/Mixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#ifdef PITLANE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"

namespace pl::audio_detail {
namespace {

// One more than kStreamAhead, so a spare remains when the queue is full.
constexpr int kStreamBuffers = 4;
// Blocks kept queued ahead of the mix: enough for a chunk even at twice the pitch (Doppler).
constexpr int kStreamAhead = 3;
constexpr size_t kMaxOneShots = 32;
// Stereo 16-bit blocks queued on the sound card before new ones are dropped (about 0.4 s).
constexpr int kMaxPlaybackQueue = 24;

// The engine's world is left-handed (z forward); OpenAL's is right-handed.
void ToAl(Vec3 v, ALfloat out[3]) {
  // Negating z turns one handedness into the other: (1, 2, 3) becomes (1, 2, -3). Positions,
  // velocities and directions must all pass through here to stay consistent.
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

#ifdef PITLANE_HAVE_ALSA
// Replaces ALSA's default handler, which prints its errors to stderr.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// Unqueues the buffers a source has played, for refilling.
void TakeBackPlayed(ALuint source, std::vector<ALuint>& free) {
  // A playing source reports only the buffers it has finished; a stopped one reports its whole
  // queue.
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source, 1, &b);
    free.push_back(b);
  }
}

int16_t ToPcm(float s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

// One lasting sound, fed either by a clip's shared buffer or by a stream through its own buffers.
// `free` holds those of `buffers` that are not queued on the source at the moment.
struct Mixer::Voice {
  ALuint source = 0;
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioStream> stream;
  std::vector<ALuint> buffers;  // a stream's own
  std::vector<ALuint> free;
  bool playing = false;
  bool ended = false;  // a clip played to its end; it waits for the next Play
};

struct Mixer::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  int rate = 44100;
  struct Cached {
    // Weak, so the cache does not keep clips alive and can tell when an address belongs to a
    // different clip.
    std::weak_ptr<AudioClip> clip;
    ALuint buffer;
  };
  std::map<const AudioClip*, Cached> clips;
  std::vector<ALuint> one_shots;  // sources playing a one-shot
  std::vector<ALuint> idle_one_shots;
  std::vector<float> block;
  std::vector<int16_t> pcm;

  ALCcontext* playback_context = nullptr;
  ALuint playback_source = 0;
  std::vector<ALuint> playback_free;
  // Holds the queued buffers as well as the free ones, so all of them can be deleted at shutdown.
  std::vector<ALuint> playback_all;

  // BufferOf, Place, StopVoice, Start, Feed and ReclaimOneShots do not call this themselves; their
  // callers must have made the loopback context current.
  void Current() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
};

Mixer::Mixer() : impl_(std::make_unique<Impl>()) {}

// Returns null with a reason in `why` on failure, closing whatever was opened so far. The
// environment variables are set before the first OpenAL call because the library reads them when
// it starts up; the final 0 leaves a value the user has already set.
std::unique_ptr<Mixer> Mixer::Open(const AudioOptions& options, std::string* why) {
  // Rendering only into memory needs no backend; keep the library from probing sound servers.
  if (!options.playback) setenv("ALSOFT_DRIVERS", "null", 0);
  // A missing card is said once, by the game; the library's own error lines would only repeat it.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
#ifdef PITLANE_HAVE_ALSA
  snd_lib_error_set_handler(QuietAlsa);
#endif
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    if (why) *why = "OpenAL has no loopback device";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) {
    if (why) *why = "OpenAL's loopback functions are missing";
    return nullptr;
  }
  ALCdevice* device = open(nullptr);
  if (!device) {
    if (why) *why = "the OpenAL loopback device did not open";
    return nullptr;
  }
  if (!supported(device, options.sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    if (why) *why = "the loopback device cannot render float stereo at that rate";
    return nullptr;
  }
  // The format and rate must be those just checked with `supported`, since RenderChunk hands over
  // a float stereo buffer. The list ends with a 0.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, options.sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context) {
    alcCloseDevice(device);
    if (why) *why = "no OpenAL context on the loopback device";
    return nullptr;
  }
  std::unique_ptr<Mixer> m(new Mixer());
  m->impl_->device = device;
  m->impl_->context = context;
  m->impl_->render = render;
  m->impl_->rate = options.sampleRate;
  m->impl_->Current();
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  alSpeedOfSound(343.3f);
  return m;
}

// Takes each context down with that context current. Sources let go of their buffers before the
// buffers are deleted, because OpenAL refuses to delete a buffer still in use; clip buffers go
// last, as voices and one-shots can share them.
Mixer::~Mixer() {
  Impl& m = *impl_;
  if (m.playback_context) {
    alcMakeContextCurrent(m.playback_context);
    alSourceStop(m.playback_source);
    alSourcei(m.playback_source, AL_BUFFER, 0);
    alDeleteSources(1, &m.playback_source);
    alDeleteBuffers(static_cast<ALsizei>(m.playback_all.size()), m.playback_all.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.playback_context);
    alcCloseDevice(static_cast<ALCdevice*>(playback_device_));
  }
  m.Current();
  for (auto& [key, v] : voices_) StopVoice(*v);
  for (auto& [key, v] : voices_) {
    alDeleteSources(1, &v->source);
    alDeleteBuffers(static_cast<ALsizei>(v->buffers.size()), v->buffers.data());
  }
  voices_.clear();
  for (ALuint s : m.one_shots) alSourceStop(s);
  // Playing and idle sources are joined into one list so that both are detached and deleted.
  m.one_shots.insert(m.one_shots.end(), m.idle_one_shots.begin(), m.idle_one_shots.end());
  for (ALuint s : m.one_shots) alSourcei(s, AL_BUFFER, 0);
  if (!m.one_shots.empty()) alDeleteSources(static_cast<ALsizei>(m.one_shots.size()), m.one_shots.data());
  for (auto& [key, c] : m.clips) alDeleteBuffers(1, &c.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m.context);
  alcCloseDevice(m.device);
}

// Opens the card beside the loopback device; an empty name asks for the default one. On failure
// the mixer goes on rendering without a card. Once Play has dropped a lost card, this can be
// called again.
bool Mixer::OpenPlayback(const std::string& device, std::string* why) {
  Impl& m = *impl_;
  ALCdevice* card = alcOpenDevice(device.empty() ? nullptr : device.c_str());
  if (!card) {
    if (why) *why = device.empty() ? "no sound card" : "no sound card named '" + device + "'";
    return false;
  }
  ALCcontext* context = alcCreateContext(card, nullptr);
  if (!context) {
    alcCloseDevice(card);
    if (why) *why = "no OpenAL context on the sound card";
    return false;
  }
  playback_device_ = card;
  m.playback_context = context;
  alcMakeContextCurrent(context);
  alGenSources(1, &m.playback_source);
  alSourcei(m.playback_source, AL_SOURCE_RELATIVE, AL_TRUE);
  m.Current();
  return true;
}

void Mixer::SetListener(Vec3 position, Vec3 velocity, Vec3 forward, Vec3 up) {
  impl_->Current();
  ALfloat p[3], v[3], o[6];
  ToAl(position, p);
  ToAl(velocity, v);
  // OpenAL takes the orientation as six numbers, forward first and then up.
  ToAl(forward, o);
  ToAl(up, o + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_VELOCITY, v);
  alListenerfv(AL_ORIENTATION, o);
}

void Mixer::SetListenerGain(float gain) {
  impl_->Current();
  alListenerf(AL_GAIN, std::max(0.0f, gain));
}

// Uploads a clip's samples on first use and returns the same buffer from then on, so later changes
// to the samples are not heard. Looping voices and one-shots of the same clip share it.
unsigned Mixer::BufferOf(const std::shared_ptr<AudioClip>& clip) {
  Impl& m = *impl_;
  auto it = m.clips.find(clip.get());
  if (it != m.clips.end()) {
    if (it->second.clip.lock() == clip) return it->second.buffer;
    // Another clip now lives at that address.
    alDeleteBuffers(1, &it->second.buffer);
    m.clips.erase(it);
  }
  m.pcm.resize(clip->samples.size());
  for (size_t i = 0; i < clip->samples.size(); ++i) m.pcm[i] = ToPcm(clip->samples[i]);
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, m.pcm.data(), static_cast<ALsizei>(m.pcm.size() * 2),
               std::max(1, clip->sampleRate));
  m.clips[clip.get()] = {clip, buffer};
  return buffer;
}

// A non-spatial sound sits at the origin relative to the listener, so it gets no panning or
// distance loss. A spatial one follows the inverse distance model: with a minDistance of 2, a
// sound 8 away plays at 2 / 8 = 0.25 of its gain, and beyond maxDistance it gets no quieter.
void Mixer::Place(unsigned source, const Placement& p) {
  ALfloat pos[3] = {0, 0, 0}, vel[3] = {0, 0, 0};
  if (p.spatial) {
    ToAl(p.position, pos);
    ToAl(p.velocity, vel);
  }
  alSourcei(source, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
  alSourcefv(source, AL_POSITION, pos);
  alSourcefv(source, AL_VELOCITY, vel);
  alSourcef(source, AL_GAIN, std::max(0.0f, p.gain));
  alSourcef(source, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
  alSourcef(source, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
}

void Mixer::StopVoice(Voice& v) {
  alSourceStop(v.source);
  // Stopping marks every queued buffer processed; take them back for the next start.
  TakeBackPlayed(v.source, v.free);
  // Also clears the source's streaming state, so the next start may attach a clip or queue a
  // stream.
  alSourcei(v.source, AL_BUFFER, 0);
  v.playing = false;
}

// Starts from the beginning, whatever the voice was doing. A stream wins when both are given. The
// clip and stream are stored first, so Update's comparison sees no change on the next call.
void Mixer::Start(Voice& v, const VoiceRequest& r) {
  StopVoice(v);
  v.clip = r.clip;
  v.stream = r.stream;
  if (v.stream) {
    if (v.buffers.empty()) {
      v.buffers.resize(kStreamBuffers);
      alGenBuffers(kStreamBuffers, v.buffers.data());
      v.free = v.buffers;
    }
    alSourcei(v.source, AL_LOOPING, AL_FALSE);
    // A stream's own samples carry its pitch; the requested pitch is applied to clips only.
    alSourcef(v.source, AL_PITCH, 1.0f);
    Feed(v);
  } else if (v.clip && !v.clip->samples.empty()) {
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(BufferOf(v.clip)));
    alSourcef(v.source, AL_PITCH, std::clamp(r.placement.pitch, 0.05f, 4.0f));
    alSourcei(v.source, AL_LOOPING, r.loop ? AL_TRUE : AL_FALSE);
  } else {
    // Nothing to play counts as already ended, which keeps Update from trying again on each call.
    v.ended = true;
    return;
  }
  alSourcePlay(v.source);
  v.playing = true;
}

// Brings the voice under `key` in line with the request and returns whether it is playing. The
// source is made only at the first request to play. Stopping also clears `ended`, so play off and
// then on again starts a finished clip anew.
bool Mixer::Update(const void* key, const VoiceRequest& r) {
  impl_->Current();
  auto it = voices_.find(key);
  if (it == voices_.end()) {
    if (!r.play) return false;
    auto v = std::make_unique<Voice>();
    alGenSources(1, &v->source);
    it = voices_.emplace(key, std::move(v)).first;
  }
  Voice& v = *it->second;
  if (!r.play) {
    if (v.playing) StopVoice(v);
    v.ended = false;
    return false;
  }
  Place(v.source, r.placement);
  bool changed = r.clip != v.clip || r.stream != v.stream;
  // A clip that has ended stays silent while `play` remains true; it takes a restart, another clip
  // or stream, or a stop in between to start it again.
  if (r.restart || changed || (!v.playing && !v.ended)) {
    v.ended = false;
    Start(v, r);
  } else if (v.playing && !v.stream) {
    alSourcef(v.source, AL_PITCH, std::clamp(r.placement.pitch, 0.05f, 4.0f));
    alSourcei(v.source, AL_LOOPING, r.loop ? AL_TRUE : AL_FALSE);
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // The loopback device advances only when samples are rendered, so this sees the end of a clip
    // on the first Update after the chunk that finished it.
    if (state == AL_STOPPED) {
      v.playing = false;
      v.ended = true;
    }
  }
  return v.playing;
}

// An unknown key is ignored, so a sound that never played can be removed too.
void Mixer::Remove(const void* key) {
  auto it = voices_.find(key);
  if (it == voices_.end()) return;
  impl_->Current();
  Voice& v = *it->second;
  StopVoice(v);
  alDeleteSources(1, &v.source);
  if (!v.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(v.buffers.size()), v.buffers.data());
  voices_.erase(it);
}

void Mixer::ReclaimOneShots() {
  Impl& m = *impl_;
  for (size_t i = 0; i < m.one_shots.size();) {
    ALint state = AL_STOPPED;
    alGetSourcei(m.one_shots[i], AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      alSourcei(m.one_shots[i], AL_BUFFER, 0);
      m.idle_one_shots.push_back(m.one_shots[i]);
      // The last entry fills the gap, and `i` stays put so that the moved entry is checked as
      // well.
      m.one_shots[i] = m.one_shots.back();
      m.one_shots.pop_back();
    } else {
      ++i;
    }
  }
}

// Plays a clip once with no key, so it cannot be moved or stopped later. Finished sources are
// reclaimed first; if kMaxOneShots are still playing, the new sound is dropped.
void Mixer::OneShot(const std::shared_ptr<AudioClip>& clip, const Placement& placement) {
  if (!clip || clip->samples.empty()) return;
  Impl& m = *impl_;
  m.Current();
  ReclaimOneShots();
  if (m.one_shots.size() >= kMaxOneShots) return;
  ALuint s = 0;
  if (!m.idle_one_shots.empty()) {
    s = m.idle_one_shots.back();
    m.idle_one_shots.pop_back();
  } else {
    alGenSources(1, &s);
  }
  Place(s, placement);
  alSourcef(s, AL_PITCH, std::clamp(placement.pitch, 0.05f, 4.0f));
  alSourcei(s, AL_LOOPING, AL_FALSE);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferOf(clip)));
  alSourcePlay(s);
  m.one_shots.push_back(s);
}

// Tops up a stream's queue. At a start nothing is queued, so three blocks are rendered and one
// buffer stays free; later calls render one block for each that was played.
void Mixer::Feed(Voice& v) {
  Impl& m = *impl_;
  TakeBackPlayed(v.source, v.free);
  ALint queued = 0;
  alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
  m.block.resize(kChunk);
  m.pcm.resize(kChunk);
  while (queued < kStreamAhead && !v.free.empty()) {
    v.stream->Render(m.block.data(), kChunk, m.rate);
    for (int i = 0; i < kChunk; ++i) m.pcm[i] = ToPcm(m.block[i]);
    ALuint b = v.free.back();
    v.free.pop_back();
    alBufferData(b, AL_FORMAT_MONO16, m.pcm.data(), kChunk * 2, m.rate);
    alSourceQueueBuffers(v.source, 1, &b);
    ++queued;
  }
}

// Streams are refilled before the render, so they have samples for it. At most kChunk frames are
// written; with a larger `frames` the rest of the buffer is left untouched.
void Mixer::RenderChunk(float* interleaved, int frames) {
  Impl& m = *impl_;
  m.Current();
  for (auto& [key, v] : voices_) {
    if (!v->playing || !v->stream) continue;
    Feed(*v);
    ALint state = AL_PLAYING;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // A source whose queue ran dry has stopped by itself, and new buffers alone do not restart it.
    if (state != AL_PLAYING) alSourcePlay(v->source);
  }
  m.render(m.device, interleaved, std::min(frames, kChunk));
}

// Queues one block on the card and returns whether the card is still open. A full queue drops the
// block but still returns true, which keeps the delay behind the game bounded.
bool Mixer::Play(const float* interleaved, int frames) {
  Impl& m = *impl_;
  if (!m.playback_context || frames <= 0) return m.playback_context != nullptr;
  alcMakeContextCurrent(m.playback_context);
  auto* card = static_cast<ALCdevice*>(playback_device_);
  ALCint connected = ALC_TRUE;
  // Without this extension a lost card cannot be detected, and `connected` keeps its initial true.
  if (alcIsExtensionPresent(card, "ALC_EXT_disconnect")) alcGetIntegerv(card, ALC_CONNECTED, 1, &connected);
  if (!connected) {
    alSourceStop(m.playback_source);
    alSourcei(m.playback_source, AL_BUFFER, 0);
    alDeleteSources(1, &m.playback_source);
    alDeleteBuffers(static_cast<ALsizei>(m.playback_all.size()), m.playback_all.data());
    m.playback_all.clear();
    m.playback_free.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.playback_context);
    alcCloseDevice(card);
    // With the context null, later calls return false at the top and the destructor skips the
    // card.
    m.playback_context = nullptr;
    playback_device_ = nullptr;
    m.Current();
    return false;
  }
  TakeBackPlayed(m.playback_source, m.playback_free);
  ALint queued = 0;
  alGetSourcei(m.playback_source, AL_BUFFERS_QUEUED, &queued);
  if (queued < kMaxPlaybackQueue) {
    ALuint b = 0;
    if (!m.playback_free.empty()) {
      b = m.playback_free.back();
      m.playback_free.pop_back();
    } else {
      alGenBuffers(1, &b);
      m.playback_all.push_back(b);
    }
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = ToPcm(interleaved[i]);
    // Queued at the mix's rate; OpenAL converts it to the card's own.
    alBufferData(b, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), m.rate);
    alSourceQueueBuffers(m.playback_source, 1, &b);
    ALint state = AL_PLAYING;
    alGetSourcei(m.playback_source, AL_SOURCE_STATE, &state);
    // Covers the first block as well as a restart after the card has played everything queued.
    if (state != AL_PLAYING) alSourcePlay(m.playback_source);
  }
  m.Current();
  return true;
}

}  // namespace pl::audio_detail
