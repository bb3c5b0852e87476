#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/net/CarSnapshot.h"

namespace pl {

// One car's state in a tick's snapshot, or in a client's packed state.
struct SnapshotEntry {
  int32_t viewId = 0;
  uint8_t sequence = 0;  // the owner's running count of sent states, wrapping
  uint16_t sentAt = 0;  // the owner's clock when it sent the state, in 0.1 ms, wrapping
  PackedCar car;
};

// A baseline is the same car's state as it went out `age` ticks earlier (1 to kMaxBaselineAge),
// which the receiver has acknowledged; an entry then carries only the groups of values that
// differ from it. Age 0 is a whole entry.
inline constexpr int kMaxBaselineAge = 31;

// Appends one entry, whole or against `baseline` (null for whole).
void WriteSnapshotEntry(std::vector<uint8_t>& out, const SnapshotEntry& entry, const PackedCar* baseline = nullptr,
                        int baselineAge = 0);

struct ReadEntry {
  SnapshotEntry entry;
  int baselineAge = 0;
  bool complete = true;  // false when the receiver does not hold the baseline: the entry is skipped
};
// Finds the receiver's copy of `viewId`'s state `age` ticks back; null when it has none.
using BaselineLookup = std::function<const PackedCar*(int32_t viewId, int age)>;

// Reads the entries that fill `size` bytes; nullopt when the bytes are not a run of entries.
std::optional<std::vector<ReadEntry>> ReadSnapshotEntries(const uint8_t* data, size_t size,
                                                          const BaselineLookup& baseline);
// Reads bytes that hold exactly one whole entry (a game's packed state), without allocating;
// false when they hold anything else.
bool ReadWholeSnapshotEntry(const uint8_t* data, size_t size, SnapshotEntry* entry);

}  // namespace pl
