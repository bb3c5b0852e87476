#include "platform/net/SnapshotReceiver.h"

#include <cmath>

namespace pl {
namespace {

constexpr double kStampUnit = 1e-4;  // seconds per unit of SnapshotEntry::sentAt
// The stamps wrap every 6.5 s; past half of that without a state, the arrival gap decides.
constexpr double kUnwrapWindow = 3.0;

}  // namespace

std::optional<std::vector<SnapshotReceiver::Car>> SnapshotReceiver::Receive(const msg::Snapshots& m, double now) {
  uint16_t tick = m.tick;
  auto entries = ReadSnapshotEntries(m.entries.data(), m.entries.size(), [&](int32_t viewId, int age) -> const PackedCar* {
    auto it = cars_.find(viewId);
    if (it == cars_.end()) return nullptr;
    auto want = static_cast<uint16_t>(tick - age);
    for (const auto& [t, car] : it->second.states)
      if (t == want) return &car;
    return nullptr;
  });
  if (!entries) return std::nullopt;

  std::vector<Car> out;
  for (const ReadEntry& e : *entries) {
    if (!e.complete) {
      ++skipped_;
      continue;
    }
    History& h = cars_[e.entry.viewId];
    bool recent = h.stamped && now - h.lastArrival <= kUnwrapWindow;
    // A state older than one already delivered (a late part of an earlier tick) is stale.
    if (recent && static_cast<int16_t>(e.entry.sentAt - h.lastStamp) < 0) continue;
    if (h.states.empty() || static_cast<int16_t>(tick - h.states.back().first) > 0) h.states.emplace_back(tick, e.entry.car);
    while (h.states.size() > 1 && static_cast<uint16_t>(tick - h.states.front().first) > kMaxBaselineAge) h.states.pop_front();

    if (!recent) {
      // A first state, or one after a long silence: the silence itself measures the gap.
      h.sentTime = h.stamped ? h.sentTime + (now - h.lastArrival) : e.entry.sentAt * kStampUnit;
    } else {
      h.sentTime += static_cast<int16_t>(e.entry.sentAt - h.lastStamp) * kStampUnit;
    }
    h.stamped = true;
    h.lastStamp = e.entry.sentAt;
    h.lastArrival = now;
    out.push_back({e.entry, h.sentTime});
  }

  uint32_t& seen = parts_[tick];
  seen |= 1u << std::min<int>(m.part, 31);
  uint32_t all = m.parts >= 32 ? ~0u : (1u << m.parts) - 1;
  if ((seen & all) == all) {
    parts_.erase(tick);
    Whole(tick);
  }
  while (parts_.size() > 8) parts_.erase(parts_.begin());
  return out;
}

void SnapshotReceiver::Whole(uint16_t tick) {
  ack_due_ = true;
  if (!any_) {
    any_ = true;
    tick_ = tick;
    mask_ = 0;
    return;
  }
  auto ahead = static_cast<int16_t>(tick - tick_);
  if (ahead > 0) {
    mask_ = ahead >= 32 ? 0 : (mask_ << ahead) | (1u << (ahead - 1));
    tick_ = tick;
  } else if (ahead < 0 && ahead >= -32) {
    mask_ |= 1u << (-ahead - 1);
  }
}

std::pair<uint16_t, uint32_t> SnapshotReceiver::TakeAcknowledgement() {
  ack_due_ = false;
  return {tick_, mask_};
}

void SnapshotReceiver::Clear() {
  cars_.clear();
  parts_.clear();
  any_ = false;
  tick_ = 0;
  mask_ = 0;
  ack_due_ = false;
}

}  // namespace pl
