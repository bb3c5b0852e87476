#pragma once

#include <string>

#include "content/common/Catalogue.h"
#include "content/models/CarBodyShape.h"

namespace pl {

class Engine;

// Registers a prefab per catalogue car and wheel set and fills the "cars" and "wheels"
// collections in id order. A garage car's root is tagged "CarInstance" and carries its
// CarPriceAndStats, its paint (CarCustomization) and its wheels (WheelsGarageController); a
// descendant tagged "ColorBody" is the painted body with its ObjectColor, and the wheel mounts
// sit at "Wheel Models/FL", "FR", "RL" and "RR", fitted with wheel set 0 until the car's
// WheelsGarageController fits the car's own set in the garage.
class CarPrefabs {
 public:
  static void Register(Engine& engine, const Catalogue& catalogue);
  // Prefab names are the catalogue names, made unique with the id when two entries share one.
  static std::string CarPrefabName(const Catalogue& catalogue, int carId);
  static std::string WheelPrefabName(const Catalogue& catalogue, int wheelSetId);
  // Car `carId`'s body numbers, with its grade from its price among the cars of its family (the
  // cheapest 0, the dearest 1) unless the entry gives one.
  static CarBodyShape BodyShape(const Catalogue& catalogue, int carId);
};

}  // namespace pl
