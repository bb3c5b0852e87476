#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace pl::bench {

// What the simulated players of one thread measured while the window was open.
struct LoadTally {
  uint64_t statesSent = 0;
  // Each state sent, times the room-mates its sender had when it sent it: what the receivers
  // would count if every state reached every room-mate.
  uint64_t statesOwed = 0;
  uint64_t statesReceived = 0;  // new states counted by the receivers (a repeat counts once)
  uint64_t players = 0, inRoom = 0;
  uint64_t linksLost = 0;  // links that ended before the run did
  uint64_t roomMates = 0;  // room-mates of each player at the end, summed
  std::vector<float> latencyMs;  // send to receipt, one a received state
  std::vector<float> afterTickMs;  // snapshots only: from the server's send of the tick to receipt
};

enum class LoadPhase { Joining, Warming, Measuring, Done };

struct LoadPlan {
  // The servers' "HOST:PORT"; player i goes to servers[i % size].
  std::vector<std::pair<std::string, uint16_t>> servers;
  int firstPlayer = 0;
  int players = 0;
  int roomSize = 10;
  double statesPerSecond = 10;
  bool snapshots = true;  // declare snapshots; the server decides
  bool datagrams = true;  // with snapshots: take them as datagrams outside the link
  bool paced = true;
  bool wakeOnDatagram = false;  // wait on the socket (woken by each datagram) rather than look each millisecond  // with snapshots: time the car states to meet the server's ticks, as the game does
};

// Runs `plan.players` simulated games on one ENet host in this thread: each connects, greets,
// joins the lobby, joins a random room or creates one, names itself and makes its car, then
// sends its car state at the game's rate with its send time stamped in it, until the phase is
// Done. Counts only while the phase is Measuring.
LoadTally RunLoadPlayers(const LoadPlan& plan, const std::atomic<LoadPhase>& phase, std::atomic<int>& joined);

}  // namespace pl::bench
