#pragma once

#include <functional>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pl {

// A place whose loose ground throws up dust behind the wheels: put on any object of the scene.
// `offRoad` says whether a ground point is off the road (unset: everywhere).
class GroundDust : public Component {
 public:
  Color color{0.8f, 0.68f, 0.48f, 1};
  std::function<bool(Vec3)> offRoad;
};

}  // namespace pl
