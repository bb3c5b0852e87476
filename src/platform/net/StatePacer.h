#pragma once

#include <cstdint>

namespace pl {

// Times a client's own car states against the server's snapshot ticks. A room's ticks leave the
// server at a steady rate, and each snapshot's arrival tells (one way late) when its tick left.
// A state sent a round trip and a lead before an aimed tick reaches the server just before it,
// so the cars of a room that send at the same rate all ride in the same ticks' datagrams and the
// ticks between carry nothing: half the datagrams at 10 states and 20 ticks a second, and a state
// waits on the server for the lead instead of half a tick on average.
class StatePacer {
 public:
  // 0 (the server did not say) leaves the sends as they were timed.
  void SetTickRate(int ticksPerSecond);
  // A snapshot of tick `tick` (the wire's wrapping number) arrived at `now` seconds.
  void Arrived(uint16_t tick, double now);
  // Whether the ticks' moments are known, so Next aims.
  bool paced() const { return rate_ > 0 && known_; }
  // When to send the state after one due at `due`, `period` seconds apart: the aimed moment
  // nearest to due + period, or due + period itself while the ticks are not known.
  // Aimed ticks are every k-th by number (k = round(ticks a second * period)), the same for
  // every client of the room.
  double Next(double due, double period, double roundTripSeconds, double leadSeconds) const;
  void Clear();

 private:
  int rate_ = 0;
  bool known_ = false;
  int64_t tick_ = 0;  // the last arrival's tick, counted on without wrapping
  uint16_t wire_ = 0;  // and as it came
  double last_ = 0;
  double phase_ = 0;  // when tick 0 of that count would arrive: the quickest arrival seen
};

}  // namespace pl
