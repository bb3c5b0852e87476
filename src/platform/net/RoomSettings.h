#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pl {

// Where the room server is and how often owned objects send their state.
struct RoomSettings {
  static constexpr uint16_t kDefaultPort = 47800;
  static constexpr const char* kEnvironmentVariable = "PITLANE_ROOM_SERVER";

  std::string host = "127.0.0.1";
  uint16_t port = kDefaultPort;
  int serializationRate = 10;  // state snapshots per second of each owned object
  // A room belongs to the scene that joined it: loading another scene leaves it, so no seat
  // stays taken by a player who has no car any more.
  bool leaveRoomOnSceneLoad = true;
  // Offer the server the compact form: car states gathered per server tick, quantised, one
  // datagram per tick. Off, the client speaks only the first protocol (one State per state).
  bool snapshots = true;

  // "HOST:PORT", "HOST" or ":PORT"; nullopt when the port is not 1 to 65535 or the host is empty.
  static std::optional<RoomSettings> Parse(const std::string& address);
  // PITLANE_ROOM_SERVER when it is set and parses, else the defaults (a bad value logs a warning).
  static RoomSettings FromEnvironment();
  std::string address() const { return host + ":" + std::to_string(port); }
};

}  // namespace pl
