#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"

namespace pl::car {

// The wheel mounting that the garage cars and the map cars share.
class WheelFitting {
 public:
  // Mount paths below the car object, front left, front right, rear left, rear right.
  static constexpr std::array<const char*, 4> kMountPaths = {"Wheel Models/FL", "Wheel Models/FR",
                                                             "Wheel Models/RL", "Wheel Models/RR"};

  // A car behaviour's four references, front left, front right, rear left, rear right.
  using Slots = std::array<Ref<GameObject>*, 4>;

  // Points `mounts` at the four mounts under `car` (one stays empty when the car lacks it).
  static void FindMounts(const GameObject& car, const Slots& mounts);

  // Replaces the fitted instances with four copies of wheel model `id`: each placed as stored
  // in the model, local to its mount, the right-hand ones turned 180 degrees about their
  // vertical axis, all scaled to `size`. An id with no model logs a warning and keeps the
  // wheels fitted now; false then.
  static bool Fit(const std::vector<std::shared_ptr<Prefab>>& wheels, int id, const Slots& mounts,
                  const Slots& fitted, Vec3 size, const std::string& carName);
};

}  // namespace pl::car
