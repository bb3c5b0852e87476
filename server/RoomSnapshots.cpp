/*
 * Collects the newest state of each car between ticks and sends them to the receivers as compact
 * snapshots. Put stores a pending state, Tick encodes it once for everyone, and Acknowledge
 * records what arrived, which lets Baseline pick an earlier state that later entries can build on.
 */
#include "server/RoomSnapshots.h"

namespace pl {

// Mask bit n stands for the tick n + 1 before the acknowledged one: with tick 100, tick 97 is 3
// back and uses bit 2. The 16-bit subtraction keeps this right across the wrap.
bool RoomSnapshots::Receiver::Holds(uint16_t t) const {
  if (!acknowledged) return false;
  uint16_t back = static_cast<uint16_t>(tick - t);
  if (back == 0) return true;
  return back <= 32 && (mask >> (back - 1)) & 1u;
}

void RoomSnapshots::Put(int owner, const SnapshotEntry& entry) {
  Car& car = cars_[entry.viewId];
  car.owner = owner;
  // Replaces a state still waiting, so just the latest goes out.
  car.pending = entry;
}

void RoomSnapshots::Forget(int viewId) { cars_.erase(viewId); }

// Holds no tick yet, so cars of other owners are sent whole until it acknowledges one.
void RoomSnapshots::AddReceiver(int actor) { receivers_[actor] = Receiver{}; }

void RoomSnapshots::RemoveReceiver(int actor) { receivers_.erase(actor); }

void RoomSnapshots::Acknowledge(int actor, uint16_t tick, uint32_t mask) {
  auto it = receivers_.find(actor);
  if (it == receivers_.end()) return;
  Receiver& r = it->second;
  // Acknowledgements may arrive out of order; an older one says less than the one held.
  if (r.acknowledged && static_cast<int16_t>(tick - r.tick) < 0) return;
  r.acknowledged = true;
  r.tick = tick;
  r.mask = mask;
}

// Searches newest first for a state that every receiver except the owner holds; null means the car
// is sent whole.
const PackedCar* RoomSnapshots::Baseline(const Car& car, uint16_t tick, int* age) const {
  for (auto it = car.sent.rbegin(); it != car.sent.rend(); ++it) {
    int back = static_cast<uint16_t>(tick - it->first);
    if (back < 1 || back > kMaxBaselineAge) return nullptr;
    bool everyone = true;
    for (const auto& [actor, r] : receivers_)
      if (actor != car.owner && !r.Holds(it->first)) {
        everyone = false;
        break;
      }
    if (everyone) {
      *age = back;
      return &it->second;
    }
  }
  return nullptr;
}

void RoomSnapshots::Tick(uint16_t tick, uint16_t sentAt, const Sender& send) {
  struct Chunk {
    int owner;
    size_t begin, end;
  };
  std::vector<Chunk> chunks;
  scratch_.clear();
  for (auto& [viewId, car] : cars_) {
    while (!car.sent.empty() && static_cast<uint16_t>(tick - car.sent.front().first) > kMaxBaselineAge)
      car.sent.pop_front();
    if (!car.pending) continue;
    int age = 0;
    const PackedCar* base = Baseline(car, tick, &age);
    size_t begin = scratch_.size();
    WriteSnapshotEntry(scratch_, *car.pending, base, age);
    chunks.push_back({car.owner, begin, scratch_.size()});
    // Stored after writing, as `base` points into this history.
    car.sent.emplace_back(tick, car.pending->car);
    car.pending.reset();
  }
  if (chunks.empty()) return;

  msg::Snapshots out;
  out.tick = tick;
  out.sentAt = sentAt;
  std::vector<std::vector<uint8_t>> parts;
  for (const auto& [actor, receiver] : receivers_) {
    parts.clear();
    for (const Chunk& c : chunks) {
      if (c.owner == actor) continue;
      size_t size = c.end - c.begin;
      // Entries are not split between parts.
      if (parts.empty() || parts.back().size() + size > NetLimits::kMaxSnapshotBytes) parts.emplace_back();
      parts.back().insert(parts.back().end(), scratch_.begin() + static_cast<long>(c.begin),
                          scratch_.begin() + static_cast<long>(c.end));
    }
    if (parts.size() > 255) parts.resize(255);
    out.parts = static_cast<uint8_t>(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      out.part = static_cast<uint8_t>(i);
      out.entries = std::move(parts[i]);
      send(actor, out);
    }
  }
}

}  // namespace pl
