#pragma once

#include <string>

#include "content/models/WheelStyle.h"

namespace pl {

class Engine;
class GameObject;
class Transform;

// Builds one wheel (tyre, rim, spokes, hub, brake) of diameter 1 centred on its origin, the axle
// along x and the rim's face towards -x: a left-side wheel. Scale it by the car's wheel size and
// turn right-side wheels 180 degrees about y. Works without a window.
class WheelModelBuilder {
 public:
  static GameObject* Build(Engine& engine, const std::string& name, const WheelStyle& style,
                           Transform* parent = nullptr);
};

}  // namespace pl
