#include <gtest/gtest.h>

#include <cmath>

#include "platform/net/StatePacer.h"

namespace pl {
namespace {

// A room's ticks leave the server at kBase + n / 20 s; tick n goes out numbered n mod 65536.
constexpr double kRate = 20, kBase = 3.0137, kPeriod = 0.1, kLead = 0.004;

double TickTime(int64_t n) { return kBase + static_cast<double>(n) / kRate; }

struct Client {
  double down, roundTrip;  // seconds one way to the client, and there and back
  StatePacer pacer;
  // Hears ticks first..last, every fourth one late by `late` seconds.
  void Hear(int64_t first, int64_t last, double late = 0) {
    for (int64_t n = first; n <= last; ++n)
      pacer.Arrived(static_cast<uint16_t>(n & 0xffff), TickTime(n) + down + (n % 4 == 0 ? late : 0));
  }
  // The tick a state sent at `at` goes out with, and how long it waits on the server for it.
  std::pair<int64_t, double> Meets(double at) const {
    double arrives = at + (roundTrip - down);
    auto n = static_cast<int64_t>(std::ceil((arrives - kBase) * kRate - 1e-9));
    return {n, TickTime(n) - arrives};
  }
};

TEST(StatePacerTest, RoomMatesOnDifferentRoutesMeetTheSameEvenTicksJustInTime) {
  struct Case {
    int64_t firstTick;
    const char* what;
  };
  for (Case k : {Case{1000, "plain"}, Case{65530, "across the wrap of the tick numbers"}}) {
    SCOPED_TRACE(k.what);
    Client near{0.004, 0.008, {}}, far{0.030, 0.070, {}};
    for (Client* c : {&near, &far}) {
      c->pacer.SetTickRate(static_cast<int>(kRate));
      // Late datagrams among them move the aim by a creep of half a millisecond at most.
      c->Hear(k.firstTick, k.firstTick + 10, 0.020);
    }
    double dueNear = TickTime(k.firstTick + 10), dueFar = dueNear + 0.037;
    for (int i = 0; i < 30; ++i) {
      double nextNear = near.pacer.Next(dueNear, kPeriod, near.roundTrip, kLead);
      double nextFar = far.pacer.Next(dueFar, kPeriod, far.roundTrip, kLead);
      if (i > 0) {
        EXPECT_NEAR(nextNear - dueNear, kPeriod, 0.001);
        EXPECT_NEAR(nextFar - dueFar, kPeriod, 0.001);
      }
      auto [tickNear, waitNear] = near.Meets(nextNear);
      auto [tickFar, waitFar] = far.Meets(nextFar);
      // Both on every second tick by its wire number: each of those ticks carries both cars.
      EXPECT_EQ((tickNear & 0xffff) % 2, 0);
      EXPECT_EQ((tickFar & 0xffff) % 2, 0);
      EXPECT_NEAR(waitNear, kLead, 0.001);
      EXPECT_NEAR(waitFar, kLead, 0.001);
      dueNear = nextNear;
      dueFar = nextFar;
      // The ticks keep coming while the cars drive.
      near.Hear(k.firstTick + 11 + 2 * i, k.firstTick + 12 + 2 * i);
      far.Hear(k.firstTick + 11 + 2 * i, k.firstTick + 12 + 2 * i);
    }
  }
}

TEST(StatePacerTest, WithoutTheRateOrAnyTickStatesGoWhenDue) {
  StatePacer p;
  p.Arrived(7, 1.0);
  EXPECT_FALSE(p.paced());
  EXPECT_DOUBLE_EQ(p.Next(2.0, kPeriod, 0.01, kLead), 2.1);
  p.SetTickRate(20);
  EXPECT_DOUBLE_EQ(p.Next(2.0, kPeriod, 0.01, kLead), 2.1);
  p.Arrived(7, 1.0);
  EXPECT_TRUE(p.paced());
  p.Clear();  // a new room: its ticks are learnt again
  EXPECT_DOUBLE_EQ(p.Next(2.0, kPeriod, 0.01, kLead), 2.1);
}

}  // namespace
}  // namespace pl
