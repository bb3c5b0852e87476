#pragma once

#include <vector>

namespace pl {

// A short mono sound held whole in memory (a beep, a click, an impact, a looped hiss).
struct AudioClip {
  int sampleRate = 44100;
  std::vector<float> samples;  // -1 to 1

  float seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

}  // namespace pl
