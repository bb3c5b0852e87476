// pitlane-server: hosts the rooms of the online map over ENet until SIGINT or SIGTERM.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoomSettings.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"
#include "server/redis/RedisRoomDirectory.h"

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
  app.add_option("--max-half-open-per-address", limits.maxHalfOpenPerAddress,
                 "Connect requests of one address not yet answered that the server keeps; 0 for no bound")
      ->check(CLI::Range(0, 4095))
      ->capture_default_str();
  std::string directoryUrl, publicAddress;
  pl::RedisRoomDirectory::Timing timing;
  app.add_option("--directory", directoryUrl,
                 "Share the lobby with other servers through Redis: redis://HOST:PORT or unix:///path/redis.sock");
  app.add_option("--public-address", publicAddress,
                 "HOST:PORT other servers send players to (default: --host and the bound port)");
  app.add_option("--lease-seconds", timing.leaseSeconds, "How long this server's rooms stay listed without renewal")
      ->check(CLI::Range(0.5, 3600.0))
      ->capture_default_str();
  app.add_option("--hold-seconds", timing.holdSeconds, "How long a seat held for an arriving player waits")
      ->check(CLI::Range(0.5, 3600.0))
      ->capture_default_str();
  app.add_option("--tick-rate", limits.ticksPerSecond, "Snapshot ticks a second (car states of a room, gathered)")
      ->check(CLI::Range(1, 60))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  limits.holdSeconds = timing.holdSeconds;
  std::optional<pl::RedisAddress> redis;
  if (!directoryUrl.empty()) {
    std::string why;
    redis = pl::RedisAddress::Parse(directoryUrl, &why);
    if (!redis) {
      std::cerr << "pitlane-server: --directory " << why << "\n";
      return 2;
    }
  }
  if (!publicAddress.empty() && !pl::RoomSettings::Parse(publicAddress)) {
    std::cerr << "pitlane-server: --public-address '" << publicAddress << "' is not HOST:PORT\n";
    return 2;
  }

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
  transport->BoundHalfOpen(limits.maxHalfOpenPerAddress, limits.halfOpenSeconds);
  std::string address = host + ":" + std::to_string(transport->port());
  std::string listedAs = publicAddress.empty() ? address : publicAddress;
  if (redis && publicAddress.empty() && host == "0.0.0.0")
    std::cerr << "pitlane-server: warning: other servers send players to " << listedAs
              << "; give --public-address for an address they can reach\n";
  std::unique_ptr<pl::RoomDirectory> directory;
  if (redis) directory = std::make_unique<pl::RedisRoomDirectory>(*redis, timing);
  else directory = std::make_unique<pl::InMemoryRoomDirectory>();
  pl::RoomServer server(*transport, *directory, limits, listedAs);
  std::cout << "pitlane-server: listening on " << address << std::endl;
  if (redis) std::cout << "pitlane-server: lobby shared through " << redis->ToString() << " as " << listedAs << std::endl;

  timespec now{0, 0};
  // Served when a tick slot that holds rooms begins, at most once a millisecond and at least
  // every 10 ms: every service walks all of ENet's peers, so waking for each datagram under
  // load costs more than the datagrams, and a quiet server (its rooms in a few slots) sleeps
  // between its ticks. Waiting datagrams are taken together, before the tick: the car states
  // are timed to arrive a few milliseconds ahead of it.
  using Clock = std::chrono::steady_clock;
  constexpr auto kMinPeriod = std::chrono::milliseconds(1), kMaxPeriod = std::chrono::milliseconds(10);
  for (;;) {
    auto woke = Clock::now();
    server.Poll(0);
    int got = sigtimedwait(&stop, nullptr, &now);
    if (got == SIGINT || got == SIGTERM) break;
    auto untilTick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(server.SecondsToNextTick()));
    std::this_thread::sleep_until(std::clamp(Clock::now() + untilTick, woke + kMinPeriod, woke + kMaxPeriod));
  }
  // The rooms leave the shared lobby now rather than when their lease runs out.
  server.Shutdown("The room server is shutting down");
  const auto& s = server.stats();
  std::cout << "pitlane-server: stopped; " << s.received << " messages, " << s.malformed << " bad packets, "
            << s.refused << " refused, " << s.rateLimited << " dropped for rate, " << s.disconnected
            << " clients sent away, " << s.linksRefused << " links turned away, " << s.linksDropped
            << " silent links dropped, " << s.connectsRefused
            << " half-open connects turned away" << std::endl;
  return 0;
}
