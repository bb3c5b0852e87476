#pragma once

namespace pl {

class Engine;

// The "CarLineup" scene: every catalogue car in its catalogue colour on wheel set 0, in rows of
// ten in car id order, seen from the same front three-quarter angle through one orthographic
// camera (the collection picture in docs/screenshots/cars.png).
class CarLineupScene {
 public:
  static void Build(Engine& engine);
};

}  // namespace pl
