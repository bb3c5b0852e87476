#include "racing/online/PoseBuffer.h"

#include <algorithm>

namespace pl {
namespace {

// The clock offset follows the quickest arrival at once and slower ones only this much a
// state, so one late state does not move the timeline but a lasting change of route does.
constexpr double kOffsetCreep = 0.0005;

}  // namespace

void PoseBuffer::Push(double sentTime, double arrival, const Pose& pose) {
  double offset = arrival - sentTime;
  if (!entries_.empty() && sentTime <= entries_.back().sent) return;
  if (!entries_.empty() && sentTime - entries_.back().sent > kRestartGap) entries_.clear();
  offset_ = entries_.empty() ? offset : std::min(offset, offset_ + kOffsetCreep);
  entries_.push_back({sentTime, pose});
  while (entries_.size() > kCapacity) entries_.pop_front();
}

std::optional<PoseBuffer::Pose> PoseBuffer::Sample(double now) const {
  if (entries_.empty()) return std::nullopt;
  double t = now - kDelay - offset_;  // on the owner's clock
  if (t <= entries_.front().sent) return entries_.front().pose;
  const Entry& newest = entries_.back();
  if (t >= newest.sent) {
    Pose p = newest.pose;
    p.position += p.velocity * static_cast<float>(std::min(t - newest.sent, kMaxExtrapolation));
    return p;
  }
  auto after = std::upper_bound(entries_.begin(), entries_.end(), t,
                                [](double time, const Entry& e) { return time < e.sent; });
  const Entry& b = *after;
  const Entry& a = *(after - 1);
  auto k = static_cast<float>((t - a.sent) / (b.sent - a.sent));
  Pose p;
  p.position = glm::mix(a.pose.position, b.pose.position, k);
  p.rotation = SlerpQuat(a.pose.rotation, b.pose.rotation, k);
  p.velocity = glm::mix(a.pose.velocity, b.pose.velocity, k);
  return p;
}

void PoseBuffer::Clear() {
  entries_.clear();
  offset_ = 0.0;
}

}  // namespace pl
