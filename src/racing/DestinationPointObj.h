#pragma once

#include <string>

namespace pl {

// The race a destination point offers: dialog texts and the race scene's name.
class DestinationPointObj {
 public:
  std::string name;
  std::string description;
  std::string mapName;
};

}  // namespace pl
