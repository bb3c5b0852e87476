#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace pl {

// Writes 16-bit PCM stereo as it comes; the header's sizes are filled in on Close.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False (and the reason) when the file cannot be created.
  bool Open(const std::filesystem::path& file, int sampleRate, std::string* error = nullptr);
  // `frames` stereo frames, interleaved left/right, -1 to 1 (clipped).
  void Write(const float* interleaved, int frames);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  uint64_t framesWritten() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
};

}  // namespace pl
