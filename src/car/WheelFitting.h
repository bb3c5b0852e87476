#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"

namespace pl::car {

// A car's wheels as the garage cars and the map cars mount them: four mounts, the wheel
// instances fitted on them, the wheel models they are fitted from and their scale. Index 0 to
// 3 is front left, front right, rear left, rear right.
struct WheelFitting {
  // Mount paths below the car object.
  static constexpr std::array<const char*, 4> kMountPaths = {"Wheel Models/FL", "Wheel Models/FR",
                                                             "Wheel Models/RL", "Wheel Models/RR"};

  std::array<Ref<GameObject>, 4> mounts;
  // The wheel instances fitted now. A car built with wheels already on its mounts sets these
  // to them, so that the first fitting replaces them instead of adding a second set.
  std::array<Ref<GameObject>, 4> fitted;
  // Every model of the "wheels" collection.
  std::vector<std::shared_ptr<Prefab>> models;
  // Uniform scale of the fitted wheels: the car's tyre size, set when the car is built.
  float size = 1.0f;
  // Called with the four new wheels after each fitting: gives them the car's tyre profile. Set
  // by whoever builds the car; none keeps the set's own.
  std::function<void(const std::array<Ref<GameObject>, 4>& wheels)> reshape;

  // Points the mounts at those under `car` (one stays empty when the car lacks it).
  void FindMounts(const GameObject& car);
  // Replaces the fitted instances with four copies of wheel model `id`: each placed as stored
  // in the model, local to its mount, the right-hand ones turned 180 degrees about their
  // vertical axis, all scaled to `size`, then reshaped. An id with no model logs a warning and keeps the
  // wheels fitted now; false then.
  bool Fit(int id, const std::string& carName);
};

}  // namespace pl::car
