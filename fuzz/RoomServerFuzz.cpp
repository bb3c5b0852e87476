// A room server with three clients on loopback, fed any sequence of packets, connects and
// drops: whatever the clients send, the server must neither crash nor lose track of a room.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/LoopbackNetwork.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pl::Log::SetStderr(false);
  pl::LoopbackNetwork net;
  pl::InMemoryRoomDirectory directory(1);
  pl::RoomServer server(net.server(), directory);
  double now = 0;
  server.clock = [&now] { return now; };
  std::vector<std::unique_ptr<pl::ClientTransport>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(net.CreateClient());
    clients.back()->Connect();
  }
  size_t pos = 0;
  while (pos + 2 <= size) {
    uint8_t op = data[pos];
    size_t length = data[pos + 1];
    pos += 2;
    auto& client = clients[op % 3];
    switch ((op / 3) % 4) {
      case 0:
      case 1: {
        size_t n = std::min(length, size - pos);
        client->Send(std::vector<uint8_t>(data + pos, data + pos + n), pl::Delivery::Reliable);
        pos += n;
        break;
      }
      case 2: client->Connect(); break;
      case 3: now += length * 0.01; break;
    }
    server.Poll();
    pl::TransportEvent e;
    for (auto& c : clients)
      while (c->Poll(e)) {
      }
  }
  if (server.roomCount() != directory.size()) __builtin_trap();
  pl::Log::SetStderr(true);
  return 0;
}
