#pragma once

#include <string>

#include "platform/net/RoomProperties.h"

namespace pl {

// What the lobby knows of a room: enough to match it and to send a client to its server.
struct RoomListing {
  std::string version;  // the game version of its players; clients of other versions never see it
  std::string id;  // given by the server that made it, unique across every server of the lobby
  std::string label;  // the name the players see; two rooms may share one
  RoomProperties lobbyProperties;  // the custom properties listed for the lobby
  int players = 0;  // players in the room (seats held for arriving players not counted)
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  std::string server;  // address of the server process that hosts it
};

// A seat held in a room for one arriving player under a one-time token.
struct SeatHold {
  RoomListing room;
  std::string token;
};

}  // namespace pl
