#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace pl {

// Price and shown stats of one catalogue car, set when the car is built.
class CarPriceAndStats : public Behaviour {
  PL_BEHAVIOUR(CarPriceAndStats)
 public:
  int top_speed = 0;  // km/h
  int whp = 0;        // horsepower
  int price = 0;      // money units
  std::string displayName;  // as the catalogue names it
  std::string bodyFamily;   // shown under the name ("SALOON", "PICK-UP", ...)

  int GetPrice() const { return price; }
  int GetSpeed() const { return top_speed; }
  int GetWhp() const { return whp; }
};

}  // namespace pl
