#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/net/NetMessage.h"
#include "platform/net/SnapshotEntry.h"

namespace pl {

// One room's car states between server ticks. Each tick the newest state of every car that
// sent one is written once, against a baseline that every receiver has acknowledged (or
// whole), and each receiver gets one datagram with its room-mates' entries: the bytes are
// shared, only the receiver's own car is left out.
class RoomSnapshots {
 public:
  // `tag` is what the receiver was added with: the caller's own handle for it, so a tick's
  // sends need no lookup of their own.
  using Sender = std::function<void(int actor, void* tag, const msg::Snapshots& snapshot)>;

  // Takes the newest state of `owner`'s car; a state not yet sent this tick is replaced.
  void Put(int owner, const SnapshotEntry& entry);
  void Forget(int viewId);
  void AddReceiver(int actor, void* tag = nullptr);
  void RemoveReceiver(int actor);
  bool hasReceivers() const { return !receivers_.empty(); }
  // `actor` holds tick `tick` whole, and tick - 1 - i where bit i of `mask` is set.
  void Acknowledge(int actor, uint16_t tick, uint32_t mask);
  // Sends tick `tick` to every receiver that has room-mates' states in it.
  void Tick(uint16_t tick, uint16_t sentAt, const Sender& send);

 private:
  struct Car {
    int owner = 0;
    std::optional<SnapshotEntry> pending;
    std::deque<std::pair<uint16_t, PackedCar>> sent;  // oldest first, at most kMaxBaselineAge ticks back
  };
  struct Receiver {
    bool acknowledged = false;
    uint16_t tick = 0;
    uint32_t mask = 0;
    void* tag = nullptr;
    bool Holds(uint16_t t) const;
  };
  const PackedCar* Baseline(const Car& car, uint16_t tick, int* age) const;

  // By view id, in order: a room's few cars, walked every tick.
  std::vector<std::pair<int, Car>> cars_;
  Car& CarOf(int viewId);
  // By actor, in order: a room holds a few dozen at most, and every tick walks them for each car.
  std::vector<std::pair<int, Receiver>> receivers_;
  std::pair<int, Receiver>* ReceiverOf(int actor);
  // A tick's entries, each written once, and whose each one is.
  struct Chunk {
    int owner;
    size_t begin, end;
  };
  std::vector<uint8_t> scratch_;
  std::vector<Chunk> chunks_;
  bool ticked_ = false;
  uint16_t last_tick_ = 0;
};

}  // namespace pl
