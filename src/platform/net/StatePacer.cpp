#include "platform/net/StatePacer.h"

#include <algorithm>
#include <cmath>

namespace pl {
namespace {

// The tick moments follow the quickest arrival at once and slower ones only this much a
// snapshot, so one late datagram does not move the aim but a lasting change of route does.
constexpr double kPhaseCreep = 0.0005;
// Past this without a snapshot the count may have wrapped unseen: start over.
constexpr double kForgetSeconds = 30.0;

}  // namespace

void StatePacer::SetTickRate(int ticksPerSecond) {
  rate_ = std::max(0, ticksPerSecond);
  known_ = false;
}

void StatePacer::Arrived(uint16_t tick, double now) {
  if (rate_ <= 0) return;
  if (!known_ || now - last_ > kForgetSeconds) {
    known_ = true;
    tick_ = tick;
    wire_ = tick;
    last_ = now;
    phase_ = now - static_cast<double>(tick_) / rate_;
    return;
  }
  tick_ += static_cast<int16_t>(tick - wire_);
  wire_ = tick;
  last_ = now;
  phase_ = std::min(now - static_cast<double>(tick_) / rate_, phase_ + kPhaseCreep);
}

double StatePacer::Next(double due, double period, double roundTripSeconds, double leadSeconds) const {
  double wanted = due + period;
  if (!paced()) return wanted;
  int64_t k = std::max<int64_t>(1, std::llround(rate_ * period));
  double ahead = std::max(0.0, roundTripSeconds) + leadSeconds;
  // The tick a state sent at `wanted` would meet, then the aimed one nearest to it.
  auto meets = static_cast<int64_t>(std::ceil((wanted + ahead - phase_) * rate_));
  // Aimed by the tick's wire number, as every room-mate counts it.
  int64_t wire = (static_cast<int64_t>(wire_) + (meets - tick_)) & 0xffff;
  int64_t below = meets - wire % k;
  auto sendFor = [&](int64_t m) { return phase_ + static_cast<double>(m) / rate_ - ahead; };
  double early = sendFor(below), late = sendFor(below + k);
  double best = std::abs(early - wanted) <= std::abs(late - wanted) ? early : late;
  // Never two states within half a period.
  return best < due + period / 2 ? late : best;
}

void StatePacer::Clear() {
  known_ = false;
  tick_ = 0;
  wire_ = 0;
}

}  // namespace pl
