/*
 * Writes and reads the plain fields of a packet, byte by byte, so the layout does not depend on
 * the machine's byte order. Multi-byte values go lowest byte first, and texts and byte blocks
 * carry a 16-bit length in front. The reader has to call for the same fields in the same order as
 * the writer. It borrows the data, which must outlive it, and checks the remaining size before
 * touching a byte.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace pl::net_detail {

// Appends little-endian fields to a packet.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  void U8(uint8_t v) { out_.push_back(v); }
  // 47800 (0xBAB8) goes out as B8 BA.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t bits;
    // Copying the bits keeps the float exact and avoids aliasing it through an integer pointer.
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void V3(Vec3 v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
  void Q(Quat q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
  }
  // Length-prefixed (16 bits); callers keep texts within their limits before writing.
  void Str(std::string_view s) {
    U16(static_cast<uint16_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void Bytes(const std::vector<uint8_t>& b) {
    U16(static_cast<uint16_t>(b.size()));
    out_.insert(out_.end(), b.begin(), b.end());
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads the fields ByteWriter writes. Any read past the end or over a limit marks the reader
// failed; from then on every read returns zero values, so decoders check ok() once at the end.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  // Lets a decoder tell whether bytes are left over after its last field.
  bool atEnd() const { return pos_ == size_; }
  size_t position() const { return pos_; }
  void Fail() { ok_ = false; }

  uint8_t U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
  }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  Vec3 V3() {
    // Initialisers in one declaration run left to right, which fixes the read order; reads placed
    // as arguments of a single call could run in any order.
    float x = F32(), y = F32(), z = F32();
    return {x, y, z};
  }
  Quat Q() {
    float x = F32(), y = F32(), z = F32(), w = F32();
    // The constructor takes w first, although w is last in the packet.
    return Quat(w, x, y, z);
  }
  std::string Str(size_t maxLength) {
    uint16_t n = U16();
    // The length is checked against the limit and the remaining bytes before anything is
    // allocated.
    if (n > maxLength || !Need(n)) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  std::vector<uint8_t> Bytes(size_t maxLength) {
    uint16_t n = U16();
    if (n > maxLength || !Need(n)) {
      ok_ = false;
      return {};
    }
    std::vector<uint8_t> b(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return b;
  }

 private:
  bool Need(size_t n) {
    // Subtracting cannot wrap, since pos_ never passes size_, whereas pos_ + n could overflow.
    if (!ok_ || size_ - pos_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace pl::net_detail
