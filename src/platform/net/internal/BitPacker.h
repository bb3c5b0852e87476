#pragma once

#include <cstdint>
#include <vector>

namespace pl::net_detail {

// Appends fields of any bit width, lowest bit first; Finish() pads to a whole byte.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  ~BitWriter() { Finish(); }

  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) out_.push_back(0);
      if ((value >> i) & 1u) out_.back() |= static_cast<uint8_t>(1u << used_);
      used_ = (used_ + 1) & 7;
    }
  }
  void Signed(int32_t value, int count) { Bits(static_cast<uint32_t>(value), count); }
  void Finish() { used_ = 0; }

 private:
  std::vector<uint8_t>& out_;
  int used_ = 0;
};

// Reads what BitWriter wrote. A read past the end marks the reader failed and returns zeros.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return byte_ >= size_; }
  void Fail() { ok_ = false; }

  uint32_t Bits(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
      if (byte_ >= size_) {
        ok_ = false;
        return 0;
      }
      if ((data_[byte_] >> bit_) & 1u) v |= 1u << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++byte_;
      }
    }
    return v;
  }
  // Sign-extends a `count`-bit field.
  int32_t Signed(int count) {
    uint32_t v = Bits(count);
    uint32_t sign = 1u << (count - 1);
    return static_cast<int32_t>((v ^ sign) - sign);
  }
  // Skips to the next whole byte; the padding must be zero bits.
  void Align() {
    if (bit_ == 0) return;
    if (data_[byte_] >> bit_) ok_ = false;
    bit_ = 0;
    ++byte_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t byte_ = 0;
  int bit_ = 0;
  bool ok_ = true;
};

}  // namespace pl::net_detail
