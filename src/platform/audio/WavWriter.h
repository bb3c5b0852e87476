#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace pl {

// Writes 16-bit PCM stereo as it comes; the header's sizes are filled in on Close. A WAV holds at
// most 4 GiB of samples (about 6.7 hours at 44.1 kHz): past that, or once the disk refuses a write,
// nothing more is written, so a run left going cannot fill the disk with samples no player reads.
class WavWriter {
 public:
  static constexpr uint64_t kMaxDataBytes = 0xffffffffull - 36 - 3;  // whole frames under the RIFF size

  WavWriter() = default;
  // A smaller cap on the samples' bytes, for tests.
  explicit WavWriter(uint64_t maxDataBytes) : max_data_bytes_(maxDataBytes) {}
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False (and the reason) when the file cannot be created.
  bool Open(const std::filesystem::path& file, int sampleRate, std::string* error = nullptr);
  // `frames` stereo frames, interleaved left/right, -1 to 1 (clipped). False once the file is full or
  // a write failed (`stopReason()` says which); later calls write nothing.
  bool Write(const float* interleaved, int frames);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  uint64_t framesWritten() const { return frames_; }
  const std::string& stopReason() const { return stop_reason_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
  uint64_t max_data_bytes_ = kMaxDataBytes;
  std::string stop_reason_;
};

}  // namespace pl
