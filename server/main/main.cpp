// pitlane-server: hosts the rooms of the online map over ENet until SIGINT or SIGTERM.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "platform/engine/Log.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomSettings.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = pl::RoomSettings::kDefaultPort;
  pl::ServerLimits limits;
  CLI::App app{"pitlane-server: the room server of Pitlane's online map", "pitlane-server"};
  app.add_option("--host", host, "Address to listen on (0.0.0.0 for every interface)")->capture_default_str();
  app.add_option("--port", port, "UDP port to listen on; 0 takes a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--max-peers", limits.maxPeers, "Clients connected at once")->check(CLI::Range(1, 4095))->capture_default_str();
  app.add_option("--max-rooms", limits.maxRooms, "Rooms at once")->check(CLI::PositiveNumber)->capture_default_str();
  app.add_option("--max-room-players", limits.maxRoomPlayers, "Seats of the largest room")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--max-links-per-address", limits.maxLinksPerAddress,
                 "Links one network address may hold at once; 0 for no bound")
      ->check(CLI::Range(0, 4095))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  // Signals are taken synchronously between polls, so no handler touches server state.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  std::string error;
  auto transport = pl::EnetServerTransport::Listen(host, static_cast<uint16_t>(port), limits.maxPeers,
                                                   limits.maxPacketBytes, &error);
  if (!transport) {
    std::cerr << "pitlane-server: " << error << "\n";
    return 2;
  }
  std::string address = host + ":" + std::to_string(transport->port());
  pl::InMemoryRoomDirectory directory;
  pl::RoomServer server(*transport, directory, limits, address);
  std::cout << "pitlane-server: listening on " << address << std::endl;

  timespec now{0, 0};
  for (;;) {
    server.Poll(20);
    int got = sigtimedwait(&stop, nullptr, &now);
    if (got == SIGINT || got == SIGTERM) break;
  }
  const auto& s = server.stats();
  std::cout << "pitlane-server: stopped; " << s.received << " messages, " << s.malformed << " bad packets, "
            << s.refused << " refused, " << s.rateLimited << " dropped for rate, " << s.disconnected
            << " clients sent away, " << s.linksRefused << " links turned away, " << s.linksDropped
            << " silent links dropped" << std::endl;
  return 0;
}
