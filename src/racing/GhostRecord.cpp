/*
 * Turns a recorded run into text and back, and samples poses between its steps. Encode writes the
 * magic, three header numbers (pose count, step in microseconds, run time in milliseconds), seven
 * differences per pose and a checksum over all of that. Decode reads them in the same order and
 * gives up at the first thing that does not fit, so order, scales and limits must change on both
 * sides together. Both start their running values at zero, so the first pose is stored whole.
 */
#include "racing/GhostRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/store/Base64.h"

namespace pl {
namespace {

constexpr char kMagic[4] = {'G', 'H', 'S', '1'};
constexpr float kPositionScale = 100.0f;  // centimetres
constexpr float kRotationScale = 16384.0f;
constexpr int64_t kPositionLimit = 100000000;  // a thousand kilometres in centimetres

uint32_t Fnv1a(const std::string& bytes, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<uint8_t>(bytes[i]);
    h *= 16777619u;
  }
  return h;
}

// Seven bits to a byte, lowest group first, with the top bit set while more bytes follow: 300
// becomes 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit (0, -1, 1, -2 become 0, 1, 2, 3), so a small difference of
// either sign stays short: -64 to 63 fit one byte.
void PutSigned(std::string& out, int64_t v) { PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }

struct Reader {
  const std::string& bytes;
  size_t at = 0;
  size_t end;
  bool ok = true;

  // Fails at the end of the data or after ten bytes without a last one. `ok` then stays false, and
  // callers must test it, because the 0 returned is also a valid value.
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= end) break;
      uint8_t b = static_cast<uint8_t>(bytes[at++]);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  int64_t Signed() {
    uint64_t v = Varint();
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
};

std::nullopt_t Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::string GhostRecord::Encode() const {
  std::string bytes(kMagic, 4);
  // Poses past the limit are left out of the text. An empty record still encodes, but Decode
  // refuses a count of zero.
  size_t count = std::min(poses.size(), kMaxPoses);
  PutVarint(bytes, count);
  // Clamped to the range Decode accepts; 0.02 s is written as 20000.
  PutVarint(bytes, static_cast<uint64_t>(std::lround(std::clamp(stepSeconds, 0.001f, 1.0f) * 1e6f)));
  PutVarint(bytes, static_cast<uint64_t>(std::lround(std::clamp(runSeconds, 0.0f, 1e6f) * 1000.0f)));
  int64_t last[7] = {0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    GhostPose p = poses[i];
    // Rounding a NaN or an infinity to an integer has no defined result, so such a position
    // becomes the origin.
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z)) p.position = Vec3(0.0f);
    Quat q = glm::normalize(p.rotation);
    if (!std::isfinite(q.w)) q = Quat(1, 0, 0, 0);
    int64_t now[7] = {
        std::clamp<int64_t>(std::llround(p.position.x * kPositionScale), -kPositionLimit, kPositionLimit),
        std::clamp<int64_t>(std::llround(p.position.y * kPositionScale), -kPositionLimit, kPositionLimit),
        std::clamp<int64_t>(std::llround(p.position.z * kPositionScale), -kPositionLimit, kPositionLimit),
        std::llround(q.x * kRotationScale),
        std::llround(q.y * kRotationScale),
        std::llround(q.z * kRotationScale),
        std::llround(q.w * kRotationScale)};
    for (int k = 0; k < 7; ++k) {
      // The difference is taken between values already rounded, so the decoder's sums land on the
      // same integers and rounding errors do not pile up along the run. For x at 1.00 m and then
      // 1.25 m, 100 and 25 are written.
      PutSigned(bytes, now[k] - last[k]);
      last[k] = now[k];
    }
  }
  uint32_t sum = Fnv1a(bytes, bytes.size());
  // Lowest byte first, whatever the machine's own byte order.
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((sum >> (8 * k)) & 0xff));
  return Base64Encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<GhostRecord> GhostRecord::Decode(std::string_view text, std::string* error) {
  std::optional<std::vector<std::uint8_t>> raw = Base64Decode(text);
  if (!raw) return Fail(error, "not base64 text");
  const std::string bytes(raw->begin(), raw->end());
  // The smallest text that could hold a header: four bytes of magic, three one-byte numbers and
  // four bytes of checksum.
  if (bytes.size() < 4 + 3 + 4 || !std::equal(kMagic, kMagic + 4, bytes.begin()))
    return Fail(error, "no ghost header");
  const size_t body = bytes.size() - 4;
  uint32_t stored = 0;
  for (int k = 0; k < 4; ++k) stored |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[body + k])) << (8 * k);
  if (stored != Fnv1a(bytes, body)) return Fail(error, "checksum mismatch");

  // The reader ends at `body`, so a damaged number cannot run on into the checksum bytes.
  Reader r{bytes, 4, body};
  uint64_t count = r.Varint();
  uint64_t stepMicros = r.Varint();
  uint64_t runMillis = r.Varint();
  if (!r.ok) return Fail(error, "cut-off header");
  if (count == 0 || count > kMaxPoses) return Fail(error, "pose count out of range");
  if (stepMicros < 1000 || stepMicros > 1000000) return Fail(error, "step length out of range");
  if (runMillis > 1000000000ull) return Fail(error, "run time out of range");
  // Each pose takes at least seven bytes, so a short body cannot claim a huge count.
  if (count * 7 > body - r.at) return Fail(error, "fewer poses than the header says");

  GhostRecord out;
  out.stepSeconds = static_cast<float>(stepMicros) / 1e6f;
  out.runSeconds = static_cast<float>(runMillis) / 1000.0f;
  out.poses.reserve(count);
  int64_t last[7] = {0, 0, 0, 0, 0, 0, 0};
  for (uint64_t i = 0; i < count; ++i) {
    for (int k = 0; k < 7; ++k) {
      int64_t d = r.Signed();
      if (!r.ok) return Fail(error, "cut-off pose");
      int64_t limit = k < 3 ? kPositionLimit : static_cast<int64_t>(kRotationScale) + 1;
      // Two values inside the limit differ by at most twice the limit. Testing the difference
      // first keeps the addition below from overflowing.
      if (d > 2 * limit || d < -2 * limit) return Fail(error, "pose out of range");
      last[k] += d;
      if (last[k] > limit || last[k] < -limit) return Fail(error, "pose out of range");
    }
    GhostPose p;
    p.position = Vec3(static_cast<float>(last[0]), static_cast<float>(last[1]), static_cast<float>(last[2])) / kPositionScale;
    // The constructor takes w first, while the stored order is x, y, z, w.
    Quat q(static_cast<float>(last[6]), static_cast<float>(last[3]), static_cast<float>(last[4]),
           static_cast<float>(last[5]));
    q = q * (1.0f / kRotationScale);
    // This is the squared length. Rounding shifts it only slightly from 1, so the band lets
    // rounded rotations pass, and normalising then removes the remainder.
    float norm = glm::dot(q, q);
    if (norm < 0.9f || norm > 1.1f) return Fail(error, "rotation is not a unit quaternion");
    p.rotation = glm::normalize(q);
    out.poses.push_back(p);
  }
  if (r.at != body) return Fail(error, "bytes after the last pose");
  return out;
}

GhostPose GhostRecord::At(float seconds) const {
  if (poses.empty()) return {};
  // At 0.05 s with steps of 0.02 s, f is 2.5: halfway between poses 2 and 3. Negative times read
  // as the start.
  float f = std::max(0.0f, seconds) / stepSeconds;
  size_t i = static_cast<size_t>(f);
  // Also covers a record of one pose, which has no second pose to blend with.
  if (i + 1 >= poses.size()) return poses.back();
  float t = f - static_cast<float>(i);
  const GhostPose& a = poses[i];
  const GhostPose& b = poses[i + 1];
  return {glm::mix(a.position, b.position, t), SlerpQuat(a.rotation, b.rotation, t)};
}

}  // namespace pl
