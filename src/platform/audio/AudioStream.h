#pragma once

namespace pl {

// A continuous mono voice made as it plays (an engine). The mixer asks for small blocks ahead of
// what is heard; parameters set from game code reach the sound with about a block's delay.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Writes `frames` samples (-1 to 1) at `sampleRate` samples per second.
  virtual void Render(float* out, int frames, int sampleRate) = 0;
};

}  // namespace pl
