#pragma once

#include <string>

#include "platform/engine/Color.h"

namespace pl {

class Engine;

// A driving area until the racing maps exist: ground, a road loop, the spawn point, the
// camera and a button back to the garage.
class MapScene {
 public:
  static void Build(Engine& engine, const std::string& title, Color ground);
};

}  // namespace pl
