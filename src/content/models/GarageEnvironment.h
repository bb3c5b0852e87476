#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

class Engine;
class GameObject;
class Transform;

// What GarageEnvironment built.
struct GarageParts {
  GameObject* root = nullptr;
  // The turntable's top: a car placed at its origin stands on the plate and turns with it.
  Transform* turntable = nullptr;
  GameObject* keyLight = nullptr;  // the directional light (shadows)
  // A camera pose that frames a car on the turntable.
  Vec3 cameraPosition{0.0f};
  Vec3 cameraTarget{0.0f};
  // The room has walls and a ceiling, no sky: the camera should clear to this colour
  // (Camera::clearToSky = false), which also gives the paint the studio's reflections.
  bool clearToSky = false;
  Color background{0.045f, 0.05f, 0.06f, 1};
};

// The garage room: polished floor, turntable, back walls, ceiling light panels, props and the
// lights that make the paint shine. The turntable's centre is the origin. Works without a window.
class GarageEnvironment {
 public:
  static GarageParts Build(Engine& engine, Transform* parent = nullptr);
};

}  // namespace pl
