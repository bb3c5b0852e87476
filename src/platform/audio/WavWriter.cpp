#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace pl {
namespace {

// Low byte first, as WAV requires, whatever the machine's own byte order.
void Put32(std::FILE* f, uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void Put16(std::FILE* f, uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

}  // namespace

bool WavWriter::Open(const std::filesystem::path& file, int sampleRate, std::string* error) {
  Close();
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) {
    if (error) *error = "can't write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  frames_ = 0;
  stop_reason_.clear();
  std::fwrite("RIFF", 1, 4, file_);
  Put32(file_, 36);
  std::fwrite("WAVEfmt ", 1, 8, file_);
  Put32(file_, 16);
  Put16(file_, 1);  // PCM
  Put16(file_, 2);
  Put32(file_, static_cast<uint32_t>(sampleRate));
  Put32(file_, static_cast<uint32_t>(sampleRate) * 4);
  Put16(file_, 4);
  Put16(file_, 16);
  std::fwrite("data", 1, 4, file_);
  Put32(file_, 0);
  return true;
}

bool WavWriter::Write(const float* interleaved, int frames) {
  if (!file_ || !stop_reason_.empty()) return false;
  if (frames <= 0) return true;
  uint64_t room = (max_data_bytes_ - std::min(max_data_bytes_, frames_ * 4)) / 4;
  if (room < static_cast<uint64_t>(frames)) {
    frames = static_cast<int>(room);
    stop_reason_ = "the WAV is full (" + std::to_string(max_data_bytes_ / 4) + " frames): the rest of the run is not written";
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(frames) * 4);
  for (int i = 0; i < frames * 2; ++i) {
    float s = std::clamp(interleaved[i], -1.0f, 1.0f);
    auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f)));
    bytes[2 * i] = static_cast<unsigned char>(v);
    bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_);
  frames_ += written / 4;
  if (written != bytes.size()) {
    stop_reason_ = std::string("writing the WAV failed (") + std::strerror(errno) + "): the rest of the run is not written";
    return false;
  }
  return stop_reason_.empty();
}

void WavWriter::Close() {
  if (!file_) return;
  uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(frames_ * 4, kMaxDataBytes));
  std::fseek(file_, 4, SEEK_SET);
  Put32(file_, 36 + data);
  std::fseek(file_, 40, SEEK_SET);
  Put32(file_, data);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace pl
