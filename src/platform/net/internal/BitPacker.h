#pragma once

#include <cstdint>
#include <vector>

namespace pl::net_detail {

// Appends fields of up to 32 bits, lowest bit first; Finish() pads to a whole byte. Bits gather
// in a word and leave a byte at a time: every car of every tick goes through here.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  ~BitWriter() { Finish(); }

  void Bits(uint32_t value, int count) {
    uint64_t low = count >= 32 ? value : value & ((1u << count) - 1u);
    pending_ |= low << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      used_ -= 8;
    }
  }
  void Signed(int32_t value, int count) { Bits(static_cast<uint32_t>(value), count); }
  void Finish() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(pending_));
    pending_ = 0;
    used_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t pending_ = 0;
  int used_ = 0;
};

// Reads what BitWriter wrote. A read past the end marks the reader failed, leaves it at the end
// and returns zeros.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return byte_ >= size_; }
  void Fail() { ok_ = false; }

  uint32_t Bits(int count) {
    if (count <= 0) return 0;
    size_t end = static_cast<size_t>(bit_) + static_cast<size_t>(count);
    if (byte_ >= size_ || end > (size_ - byte_) * 8) {
      ok_ = false;
      byte_ = size_;
      bit_ = 0;
      return 0;
    }
    uint64_t word = 0;
    size_t bytes = (end + 7) / 8;
    for (size_t k = 0; k < bytes; ++k) word |= static_cast<uint64_t>(data_[byte_ + k]) << (8 * k);
    word >>= bit_;
    byte_ += end / 8;
    bit_ = static_cast<int>(end % 8);
    return count >= 32 ? static_cast<uint32_t>(word) : static_cast<uint32_t>(word & ((1u << count) - 1u));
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
