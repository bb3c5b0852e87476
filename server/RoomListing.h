#pragma once

#include <string>

#include "platform/net/RoomProperties.h"

namespace pl {

// What the lobby knows of a room: enough to match it and to send a client to its server.
struct RoomListing {
  std::string version;  // the game version of its players; clients of other versions never see it
  std::string name;
  RoomProperties lobbyProperties;  // the custom properties listed for the lobby
  int players = 0;  // seats taken or reserved
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  std::string server;  // address of the server process that hosts it
};

}  // namespace pl
