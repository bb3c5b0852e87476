#pragma once

#include <filesystem>
#include <string>

namespace pl {

// How the sound layer opens. The mix is always rendered in step with game time through an
// in-memory device; a window also plays it on the sound card.
struct AudioOptions {
  bool enabled = true;
  int sampleRate = 44100;
  // Play the mix on a sound card (the window); headless runs and tests leave this off.
  bool playback = false;
  // The card to open; empty for the system's default.
  std::string playbackDevice;
  // Write the whole mix of the run to this WAV file (16-bit stereo); empty for none.
  std::filesystem::path wavOut;
  // Seconds the overall gain takes to go from full to silent (a mute is a fade, never a click).
  float fadeSeconds = 0.5f;
};

}  // namespace pl
