#include "server/RoomSnapshots.h"

#include <algorithm>

namespace pl {

// Mask bit n stands for the tick n + 1 before the acknowledged one: with tick 100, tick 97 is 3
// back and uses bit 2. The 16-bit subtraction keeps this right across the wrap.
bool RoomSnapshots::Receiver::Holds(uint16_t t) const {
  if (!acknowledged) return false;
  uint16_t back = static_cast<uint16_t>(tick - t);
  if (back == 0) return true;
  return back <= 32 && (mask >> (back - 1)) & 1u;
}

RoomSnapshots::Car& RoomSnapshots::CarOf(int viewId) {
  auto it = std::lower_bound(cars_.begin(), cars_.end(), viewId, [](const auto& c, int v) { return c.first < v; });
  if (it == cars_.end() || it->first != viewId) it = cars_.insert(it, {viewId, Car{}});
  return it->second;
}

void RoomSnapshots::Put(int owner, const SnapshotEntry& entry) {
  Car& car = CarOf(entry.viewId);
  car.owner = owner;
  car.pending = entry;
}

void RoomSnapshots::Forget(int viewId) {
  auto it = std::lower_bound(cars_.begin(), cars_.end(), viewId, [](const auto& c, int v) { return c.first < v; });
  if (it != cars_.end() && it->first == viewId) cars_.erase(it);
}

std::pair<int, RoomSnapshots::Receiver>* RoomSnapshots::ReceiverOf(int actor) {
  auto it = std::lower_bound(receivers_.begin(), receivers_.end(), actor,
                             [](const auto& r, int a) { return r.first < a; });
  return it != receivers_.end() && it->first == actor ? &*it : nullptr;
}

void RoomSnapshots::AddReceiver(int actor, void* tag) {
  Receiver fresh;
  fresh.tag = tag;
  if (auto* r = ReceiverOf(actor)) {
    r->second = fresh;
    return;
  }
  auto it = std::lower_bound(receivers_.begin(), receivers_.end(), actor,
                             [](const auto& r, int a) { return r.first < a; });
  receivers_.insert(it, {actor, fresh});
}

void RoomSnapshots::RemoveReceiver(int actor) {
  if (auto* r = ReceiverOf(actor)) receivers_.erase(receivers_.begin() + (r - receivers_.data()));
}

void RoomSnapshots::Acknowledge(int actor, uint16_t tick, uint32_t mask) {
  auto* it = ReceiverOf(actor);
  if (!it) return;
  // Only a recent tick this room has sent says anything. A game acknowledges tick 0 before its
  // first snapshot, and with the tick numbers past half their range that would read as newer
  // than every later one, keeping the receiver from ever holding a baseline (and the whole room
  // on whole entries).
  if (!ticked_ || static_cast<uint16_t>(last_tick_ - tick) > kMaxBaselineAge) return;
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
  ticked_ = true;
  last_tick_ = tick;
  std::vector<Chunk>& chunks = chunks_;
  chunks.clear();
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
    car.sent.emplace_back(tick, car.pending->car);
    car.pending.reset();
  }
  if (chunks.empty()) return;

  msg::Snapshots out;
  out.tick = tick;
  out.sentAt = sentAt;
  for (const auto& [actor, receiver] : receivers_) {
    // The parts' count first (each part as many whole entries as fit), then each part as it fills.
    size_t parts = 0, fill = 0;
    for (const Chunk& c : chunks) {
      if (c.owner == actor) continue;
      size_t size = c.end - c.begin;
      if (parts == 0 || fill + size > NetLimits::kMaxSnapshotBytes) {
        ++parts;
        fill = 0;
      }
      fill += size;
    }
    if (parts == 0) continue;
    out.parts = static_cast<uint8_t>(std::min<size_t>(parts, 255));
    out.part = 0;
    out.entries.clear();
    for (const Chunk& c : chunks) {
      if (c.owner == actor) continue;
      size_t size = c.end - c.begin;
      if (!out.entries.empty() && out.entries.size() + size > NetLimits::kMaxSnapshotBytes) {
        send(actor, receiver.tag, out);
        out.entries.clear();
        if (++out.part == out.parts) break;
      }
      out.entries.insert(out.entries.end(), scratch_.begin() + static_cast<long>(c.begin),
                         scratch_.begin() + static_cast<long>(c.end));
    }
    if (out.part < out.parts && !out.entries.empty()) send(actor, receiver.tag, out);
  }
}

}  // namespace pl
