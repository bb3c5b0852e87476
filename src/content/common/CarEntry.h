#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Color.h"

namespace pl {

// One car of data/cars.json. Its index in the catalogue is its car id.
struct CarEntry {
  std::string name;
  int price = 0;      // money units
  int top_speed = 0;  // km/h, shown and the controller's maximum speed
  int whp = 0;        // horsepower, shown
  // The body's colour in the catalogue; the player's paint is kept in the saved progress.
  Color color{0.8f, 0.8f, 0.8f, 1.0f};
  // Body shape numbers, as the car model builder reads them ("archetype", "length", ...).
  nlohmann::json body = nlohmann::json::object();
  // The vehicle package's set-up members for this car ("mass", "engineTorque", "maxSpeed", ...),
  // read over its default record.
  nlohmann::json setup = nlohmann::json::object();
};

}  // namespace pl
