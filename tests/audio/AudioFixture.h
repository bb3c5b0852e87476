#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundBank.h"
#include "support/SceneFixture.h"

namespace pl::testing {

// A scene whose sound renders into memory, with the game's own sounds file.
class AudioFixture : public SceneFixture {
 protected:
  explicit AudioFixture(AudioOptions options = {}) : audio(AudioSystem::Install(engine, options)) {
    audio.SetCapture(true);
    const char* src = std::getenv("PITLANE_SOURCE_DIR");
    std::string file = std::string(src ? src : ".") + "/data/sounds.json";
    if (auto bank = SoundBank::LoadFile(file, audio.sampleRate())) audio.SetBank(std::make_shared<SoundBank>(std::move(*bank)));
  }

  // Runs `seconds` of frames and returns what they rendered, as mono (left plus right, halved).
  std::vector<float> Listen(float seconds) {
    audio.ClearCapture();
    StepSeconds(seconds);
    const std::vector<float>& st = audio.captured();
    std::vector<float> mono(st.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (st[2 * i] + st[2 * i + 1]);
    return mono;
  }

  static float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    if (to <= from) return 0.0f;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
  }

  // The strongest frequency between lo and hi Hz, by a scan of single-bin DFTs (Goertzel).
  float DominantHz(const std::vector<float>& s, float lo, float hi, float stepHz = 0.5f) const {
    float best = lo, bestPower = -1.0f;
    double rate = audio.sampleRate();
    for (float f = lo; f <= hi; f += stepHz) {
      double w = 2.0 * M_PI * f / rate, c = 2.0 * std::cos(w), s1 = 0, s2 = 0;
      for (float x : s) {
        double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      auto power = static_cast<float>(s1 * s1 + s2 * s2 - c * s1 * s2);
      if (power > bestPower) {
        bestPower = power;
        best = f;
      }
    }
    return best;
  }

  GameObject* Speaker(std::shared_ptr<AudioStream> stream) {
    GameObject* go = engine.CreateObject("Speaker");
    auto* s = go->AddComponent<AudioSource>();
    s->stream = std::move(stream);
    s->spatial = false;
    s->Play();
    return go;
  }

  AudioSystem& audio;
};

}  // namespace pl::testing
