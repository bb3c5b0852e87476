#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Math.h"

namespace pl {

// One typed value of a serialisation stream.
using NetValue = std::variant<bool, int32_t, float, Vec3, Quat, std::string>;

// The typed stream a networked object's state travels in: the owner's copy writes values in
// order, every other copy reads them back in the same order. Each value carries its type, so
// a reader asking for another type than the one written gets false instead of a misread.
class NetStream {
 public:
  static constexpr size_t kMaxStringLength = 256;

  // A stream for writing.
  NetStream() = default;
  // A stream reading `bytes` as written by a writing stream.
  explicit NetStream(std::vector<uint8_t> bytes);

  bool isWriting() const { return writing_; }
  bool isReading() const { return !writing_; }

  void SendNext(bool value);
  void SendNext(int32_t value);
  void SendNext(float value);
  void SendNext(Vec3 value);
  void SendNext(Quat value);
  // Texts past kMaxStringLength bytes are cut to it.
  void SendNext(const std::string& value);
  void SendNext(const char* value) { SendNext(std::string(value)); }

  // Reads the next value into `out` when it has the asked type and is finite. Otherwise `out`
  // keeps its value, the stream stops (every later read fails too) and the result is false.
  bool ReceiveNext(bool& out);
  bool ReceiveNext(int32_t& out);
  bool ReceiveNext(float& out);
  bool ReceiveNext(Vec3& out);
  bool ReceiveNext(Quat& out);
  bool ReceiveNext(std::string& out);
  // The next value whatever its type; nullopt at the end or on a damaged stream.
  std::optional<NetValue> ReceiveNext();

  // Values written so far, or read successfully so far.
  int count() const { return count_; }
  // True once a read has failed.
  bool stopped() const { return stopped_; }
  bool atEnd() const { return pos_ >= bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Whether `bytes` is a whole stream of well-formed values (what the server lets through).
  static bool WellFormed(const std::vector<uint8_t>& bytes);

 private:
  template <typename T>
  bool Receive(T& out);

  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  int count_ = 0;
  bool writing_ = true;
  bool stopped_ = false;
};

}  // namespace pl
