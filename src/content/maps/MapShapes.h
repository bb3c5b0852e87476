#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/graphics/Mesh.h"

namespace pl {

class Engine;
class GameObject;
class Transform;

// Internal to pl_content_maps: scenery pieces made of the engine's primitives.
class MapShapes {
 public:
  // A primitive of `scale` metres at `at` under `parent`, in its own material.
  static GameObject* Solid(Engine& e, const std::string& name, Transform* parent, Mesh::Kind kind, Color color,
                           Vec3 at, Vec3 scale, bool emissive = false);
  // A flat shape in the x-y plane (as a sprite lies) from its outline, fanned from the first point.
  static std::shared_ptr<Mesh> FlatShape(const std::vector<Vec2>& outline);
  // A static box the cars bump into, on `go`, of `size` metres around `center`.
  static void Block(GameObject* go, Vec3 size, Vec3 center = Vec3(0.0f));
};

}  // namespace pl
