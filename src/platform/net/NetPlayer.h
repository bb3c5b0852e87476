#pragma once

#include <string>

namespace pl {

// A player of the joined room as this client knows it.
struct NetPlayer {
  int actorNumber = 0;  // the player's number in the room, from 1
  std::string nickName;
  bool isLocal = false;
};

}  // namespace pl
