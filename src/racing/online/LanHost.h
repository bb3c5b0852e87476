#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/EngineSystem.h"
#include "platform/net/LanBeacon.h"

namespace pl {

class Engine;
class EnetServerTransport;
class InMemoryRoomDirectory;
class RoomServer;

// A game that hosts rooms itself when no room server answers: the room server runs inside the
// game on a free UDP port of every interface, polled in the frame's platform events, and a
// beacon tells the local network about it once a second. Stopping it (or the game quitting)
// tells every player the room is closed before the links go.
class LanHost : public EngineSystem {
 public:
  static constexpr const char* kClosedMessage = "The host has left: this room is closed";

  // `beaconTarget` "HOST:PORT" sends the beacon there instead of the broadcast address.
  explicit LanHost(std::string gameVersion, uint16_t beaconPort = LanBeacon::kDefaultPort, std::string beaconTarget = {});
  ~LanHost() override;
  LanHost(const LanHost&) = delete;
  LanHost& operator=(const LanHost&) = delete;

  // The engine's host, stopped until Start; the engine keeps it for its life.
  static LanHost& Of(Engine& engine, const std::string& gameVersion);

  // False (and a log line) when no port can be bound; true when running already.
  bool Start();
  void Stop();
  bool running() const { return server_ != nullptr; }
  // The room server's port; 0 when stopped.
  uint16_t port() const { return port_; }
  size_t roomCount() const;

  void PlatformEvents(Engine&) override { Poll(); }
  // Serves the players and sends the beacon when due; the frame loop calls it.
  void Poll();

 private:
  std::string version_;
  uint16_t beacon_port_;
  std::string beacon_target_;
  std::unique_ptr<EnetServerTransport> transport_;
  std::unique_ptr<InMemoryRoomDirectory> directory_;
  std::unique_ptr<RoomServer> server_;
  std::unique_ptr<LanBeaconSender> beacon_;
  uint16_t port_ = 0;
};

}  // namespace pl
