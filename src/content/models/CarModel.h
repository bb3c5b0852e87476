#pragma once

#include <array>
#include <memory>

#include "platform/engine/graphics/Material.h"

namespace pl {

class GameObject;
class Transform;

// What CarModelBuilder made: the root, the painted body and the four wheel mounts.
struct CarModel {
  GameObject* root = nullptr;
  // Tagged "ColorBody": every solid part in one mesh, each in its material's slot. Its
  // renderer's first material is `paint`; then "CarTrim", "CarChrome", "HeadLight", "TailLight"
  // and, on cars with livery stripes, "CarStripes".
  GameObject* body = nullptr;
  // "Wheel Models/FL", "FR", "RL", "RR" under the root, at the wheel centres, scaled along the
  // axle to the family's tyre width.
  std::array<Transform*, 4> wheelMounts{};
  std::shared_ptr<Material> paint;
  // Uniform scale that makes a WheelModelBuilder wheel the size of this car's tyres.
  float wheelSize = 0.66f;
  // The family's tyre profile: side wall height over the tyre's radius, whatever set is fitted.
  float sidewall = 0.34f;
};

}  // namespace pl
