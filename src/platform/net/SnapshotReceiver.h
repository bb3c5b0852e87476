#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/net/NetMessage.h"
#include "platform/net/SnapshotEntry.h"

namespace pl {

// A client's side of the snapshots: keeps the recent states of each car that later entries
// are written against, knows which ticks arrived whole (what the client acknowledges), and
// turns the owners' wrapping send stamps into a timeline that only moves forward.
class SnapshotReceiver {
 public:
  struct Car {
    SnapshotEntry entry;
    double sentTime = 0.0;  // seconds on the owner's clock
  };

  // The cars of one datagram that could be read; nullopt when it is malformed. Entries whose
  // baseline this client does not hold are left out (and counted).
  std::optional<std::vector<Car>> Receive(const msg::Snapshots& snapshot, double now);

  // Whether a tick has arrived whole since the acknowledgement was last taken.
  bool acknowledgementDue() const { return ack_due_; }
  // The acknowledgement to send, as PackedState and SnapshotAck carry it.
  std::pair<uint16_t, uint32_t> TakeAcknowledgement();
  void Forget(int viewId) { cars_.erase(viewId); }
  void Clear();
  uint64_t skipped() const { return skipped_; }

 private:
  struct History {
    std::deque<std::pair<uint16_t, PackedCar>> states;  // oldest first
    bool stamped = false;
    uint16_t lastStamp = 0;
    double lastArrival = 0.0;
    double sentTime = 0.0;
  };
  void Whole(uint16_t tick);

  std::map<int, History> cars_;
  std::map<uint16_t, uint32_t> parts_;  // tick -> parts seen, while it is incomplete
  bool any_ = false;
  uint16_t tick_ = 0;
  uint32_t mask_ = 0;
  bool ack_due_ = false;
  uint64_t skipped_ = 0;
};

}  // namespace pl
