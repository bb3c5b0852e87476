#pragma once

#include <cstdint>
#include <string>

namespace pl::bench {

// The baseline of the load generator: an ENet relay with no room logic. It answers the
// greeting, the lobby and a join just enough for a game's client to get going, puts links in
// rooms of `roomSize` in the order they join, and passes each state on with one send per
// room-mate. Listens on `host`; runs until SIGTERM; writes its port to `portPipe` first.
int RunPlainRelay(const std::string& host, int roomSize, int maxPeers, int portPipe);

}  // namespace pl::bench
