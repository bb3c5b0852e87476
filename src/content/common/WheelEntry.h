#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Color.h"

namespace pl {

// One wheel set of data/wheels.json. Its index in the collection is its wheel set id.
struct WheelEntry {
  std::string name;
  int rim = 0;  // rim design
  Color color{0.78f, 0.79f, 0.82f, 1.0f};
  // The entry as written, for the wheel model builder ("rim", "color" and its overrides).
  nlohmann::json style = nlohmann::json::object();
};

}  // namespace pl
