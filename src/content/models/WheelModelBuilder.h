#pragma once

#include <memory>
#include <string>

#include "content/models/WheelStyle.h"

namespace pl {

class Engine;
class GameObject;
class Transform;
struct Mesh;

// Builds one wheel (tyre, rim, spokes, hub, brake) of diameter 1 centred on its origin, the axle
// along x and the rim's face towards -x: a left-side wheel. Scale it by the car's wheel size and
// turn right-side wheels 180 degrees about y. Works without a window.
class WheelModelBuilder {
 public:
  static GameObject* Build(Engine& engine, const std::string& name, const WheelStyle& style,
                           Transform* parent = nullptr);

  // Gives a built wheel (or a copy of one) a car's tyre profile: its side wall becomes
  // `sidewall` of the wheel's radius, the tread stays where it is, so the wheel keeps its
  // diameter, and the rim with the metal behind it grows or shrinks to sit in the tyre's bead.
  // `tyre`, when given, is the tyre mesh a call for the same set and profile returned, shared
  // instead of building another. Returns the tyre mesh now fitted (null for a wheel without one).
  static std::shared_ptr<Mesh> FitProfile(GameObject& wheel, float sidewall, std::shared_ptr<Mesh> tyre = nullptr);
  // The side wall height over the outer radius of a tyre mesh, as drawn.
  static float SidewallOf(const Mesh& tyre);
};

}  // namespace pl
