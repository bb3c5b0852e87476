#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace pl::bench {

// What the simulated players of one thread measured while the window was open.
struct LoadTally {
  uint64_t statesSent = 0;
  uint64_t statesReceived = 0;
  uint64_t statesLost = 0;  // gaps in the owners' sequence numbers, at the receivers
  uint64_t bytesReceived = 0;  // UDP payload at the players, everything the server sent them
  uint64_t bytesSent = 0;
  uint64_t players = 0, inRoom = 0;
  uint64_t roomMatesSeen = 0;  // distinct cars each player received, summed
  std::vector<float> latencyMs;  // send to receipt, one a received state
  std::vector<float> afterTickMs;  // snapshots only: from the server's send of the tick to receipt
};

enum class LoadPhase { Joining, Warming, Measuring, Done };

struct LoadPlan {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  int firstPlayer = 0;
  int players = 0;
  int roomSize = 10;
  double statesPerSecond = 10;
  bool snapshots = true;  // declare snapshots; the server decides
};

// Runs `plan.players` simulated games on one ENet host in this thread: each connects, greets,
// joins the lobby, joins a random room or creates one, names itself and makes its car, then
// sends its car state at the game's rate with its send time stamped in it, until the phase is
// Done. Counts only while the phase is Measuring.
LoadTally RunLoadPlayers(const LoadPlan& plan, const std::atomic<LoadPhase>& phase, std::atomic<int>& joined);

}  // namespace pl::bench
