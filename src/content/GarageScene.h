#pragma once

namespace pl {

class Engine;

// The "Garage" scene: the turntable with the shown car, the garage controller, the wallet,
// the buy panel, car arrows, map buttons and the daily, shop and no-money panels.
// docs/scenes.md lists its object names.
class GarageScene {
 public:
  static void Build(Engine& engine);
};

}  // namespace pl
