#pragma once

#include <string>

namespace pl {

// An unguessable one-time token for a held seat (128 bits from the system's random source).
std::string NewSeatToken();
// A room id no other server of the lobby gives out (64 random bits).
std::string NewRoomId();

}  // namespace pl
