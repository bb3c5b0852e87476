/*
 * Packs typed values into a byte vector and reads them back in the same order. A SendNext appends
 * one tag byte and then the value; reading goes through ReadValue, which picks the decoder by that
 * tag and checks that the bytes sufficed. pos_ moves only past values that were accepted, and the
 * first failure sets stopped_, which ends all later reads.
 */
#include "platform/net/NetStream.h"

#include <cmath>

#include "platform/net/internal/ByteWriter.h"

namespace pl {
namespace {

using net_detail::ByteReader;
using net_detail::ByteWriter;

// These numbers are the first byte of each value in the stream, so writer and reader must agree on
// them.
enum Tag : uint8_t { kBool = 1, kInt = 2, kFloat = 3, kVec3 = 4, kQuat = 5, kString = 6 };

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(Quat q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

// Reads one tagged value; nullopt when the bytes end early or the tag is unknown.
std::optional<NetValue> ReadValue(ByteReader& r) {
  uint8_t tag = r.U8();
  if (!r.ok()) return std::nullopt;
  NetValue v;
  switch (tag) {
    case kBool: {
      uint8_t b = r.U8();
      // Only 0 and 1 are valid flags; a missing byte is caught here or by the ok() check below.
      if (b > 1) return std::nullopt;
      v = b == 1;
      break;
    }
    case kInt: v = r.I32(); break;
    case kFloat: v = r.F32(); break;
    case kVec3: v = r.V3(); break;
    case kQuat: v = r.Q(); break;
    case kString: v = r.Str(NetStream::kMaxStringLength); break;
    default: return std::nullopt;
  }
  if (!r.ok()) return std::nullopt;
  return v;
}

}  // namespace

NetStream::NetStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), writing_(false) {}

void NetStream::SendNext(bool value) {
  ByteWriter w(bytes_);
  w.U8(kBool);
  w.U8(value ? 1 : 0);
  ++count_;
}

void NetStream::SendNext(int32_t value) {
  ByteWriter w(bytes_);
  w.U8(kInt);
  w.I32(value);
  ++count_;
}

void NetStream::SendNext(float value) {
  ByteWriter w(bytes_);
  w.U8(kFloat);
  w.F32(value);
  ++count_;
}

void NetStream::SendNext(Vec3 value) {
  ByteWriter w(bytes_);
  w.U8(kVec3);
  w.V3(value);
  ++count_;
}

void NetStream::SendNext(Quat value) {
  ByteWriter w(bytes_);
  w.U8(kQuat);
  w.Q(value);
  ++count_;
}

void NetStream::SendNext(const std::string& value) {
  ByteWriter w(bytes_);
  w.U8(kString);
  // The reader passes the same limit to Str, so a text of 300 bytes travels as its first 256.
  w.Str(value.size() > kMaxStringLength ? std::string_view(value).substr(0, kMaxStringLength) : value);
  ++count_;
}

std::optional<NetValue> NetStream::ReceiveNext() {
  if (writing_ || stopped_ || atEnd()) {
    stopped_ = true;
    return std::nullopt;
  }
  // The reader starts at pos_, so its position() counts from there and is added, not assigned.
  ByteReader r(bytes_.data() + pos_, bytes_.size() - pos_);
  auto v = ReadValue(r);
  if (!v) {
    stopped_ = true;
    return std::nullopt;
  }
  pos_ += r.position();
  ++count_;
  return v;
}

template <typename T>
bool NetStream::Receive(T& out) {
  if (writing_ || stopped_) {
    stopped_ = true;
    return false;
  }
  size_t before = pos_;
  auto v = ReceiveNext();
  const T* value = v ? std::get_if<T>(&*v) : nullptr;
  bool finite = true;
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, Vec3> || std::is_same_v<T, Quat>)
    finite = value && Finite(*value);
  if (!value || !finite) {
    // A value of the wrong type was already consumed and counted by ReceiveNext, so both are taken
    // back.
    pos_ = before;
    if (v) --count_;
    stopped_ = true;
    return false;
  }
  out = *value;
  return true;
}

bool NetStream::ReceiveNext(bool& out) { return Receive(out); }
bool NetStream::ReceiveNext(int32_t& out) { return Receive(out); }
bool NetStream::ReceiveNext(float& out) { return Receive(out); }
bool NetStream::ReceiveNext(Vec3& out) { return Receive(out); }
bool NetStream::ReceiveNext(Quat& out) { return Receive(out); }
bool NetStream::ReceiveNext(std::string& out) { return Receive(out); }

bool NetStream::WellFormed(const std::vector<uint8_t>& bytes) {
  NetStream s(bytes);
  // An empty vector passes, as there is nothing in it to fail.
  while (!s.atEnd())
    if (!s.ReceiveNext()) return false;
  return true;
}

}  // namespace pl
