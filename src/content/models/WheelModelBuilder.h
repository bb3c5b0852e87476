#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "content/models/WheelStyle.h"

namespace pl {

class Engine;
class GameObject;
class MeshRenderer;
class Transform;
struct Mesh;

// Builds one wheel (tyre, rim, spokes, hub, brake) of diameter 1 centred on its origin, the axle
// along x and the rim's face towards -x: a left-side wheel. Scale it by the car's wheel size and
// turn right-side wheels 180 degrees about y. Works without a window.
class WheelModelBuilder {
 public:
  // The wheel is one part and one draw: the tyre's vertices in the first material slot
  // ("WheelTyre"), the rim's and the metal's behind it in the second ("WheelRim").
  static constexpr const char* kPartName = "Tyre and Rim";
  static constexpr uint8_t kTyreSlot = 0, kRimSlot = 1;

  static GameObject* Build(Engine& engine, const std::string& name, const WheelStyle& style,
                           Transform* parent = nullptr);
  // A built wheel's one drawn part; null for a wheel without it.
  static MeshRenderer* PartOf(GameObject& wheel);

  // Gives a built wheel (or a copy of one) a car's tyre profile: its side wall becomes
  // `sidewall` of the wheel's radius, the tread stays where it is, so the wheel keeps its
  // diameter, and the rim with the metal behind it grows or shrinks about the axle to sit in
  // the tyre's bead. `fitted`, when given, is the mesh a call for the same set and profile
  // returned, shared instead of building another. Returns the wheel's mesh now fitted (null for
  // a wheel without one).
  static std::shared_ptr<Mesh> FitProfile(GameObject& wheel, float sidewall, std::shared_ptr<Mesh> fitted = nullptr);
  // The side wall height over the outer radius of a wheel's tyre, as drawn.
  static float SidewallOf(const Mesh& wheel);
  // The largest distance from the axle of the vertices in `slot`.
  static float RadiusOf(const Mesh& wheel, uint8_t slot);
};

}  // namespace pl
