#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pl::render {

// A running hash of what a frame draws, to tell a frame that shows exactly what the last one
// showed (FNV-1a over 64-bit words; not for anything outside the process).
class FrameHash {
 public:
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (bytes >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
      p += 8;
      bytes -= 8;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, bytes);
    if (bytes) Mix(tail);
  }
  template <typename T>
  void Add(const T& value) {
    Add(&value, sizeof value);
  }
  uint64_t value() const { return h_; }

 private:
  void Mix(uint64_t w) {
    h_ ^= w;
    h_ *= 1099511628211ull;
  }
  uint64_t h_ = 1469598103934665603ull;
};

}  // namespace pl::render
