#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace pl {

// One pose of a recorded run.
struct GhostPose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
};

// A time-attack run as the ghost car replays it: the car's pose at every fixed step from the
// moment the clock started. Encoded as delta-coded, quantised steps (centimetres, 1/16384 of each
// quaternion component) behind a header and a checksum, in base64 so it fits a string setting.
class GhostRecord {
 public:
  // Thirty minutes of fixed steps at 50 a second; longer runs stop recording.
  static constexpr size_t kMaxPoses = 90000;

  float stepSeconds = 0.02f;
  float runSeconds = 0.0f;  // the run's time on the clock
  std::vector<GhostPose> poses;

  std::string Encode() const;
  // The record, or nothing with the reason in `error` for text that is not a whole, sound record.
  static std::optional<GhostRecord> Decode(std::string_view text, std::string* error = nullptr);

  // The pose `seconds` after the start, between the two nearest steps; the last pose after the end.
  GhostPose At(float seconds) const;
};

}  // namespace pl
