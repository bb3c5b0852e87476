#pragma once

#include <string>
#include <vector>

#include "platform/net/RoomProperties.h"

namespace pl {

// How a room is made: seats, custom properties and which of them the lobby lists.
struct RoomOptions {
  int maxPlayers = 0;  // 0: the server's largest room
  RoomProperties customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;
  bool isOpen = true;
  bool isVisible = true;
};

}  // namespace pl
