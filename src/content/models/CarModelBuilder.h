#pragma once

#include <memory>
#include <string>

#include "content/models/CarBodyShape.h"
#include "content/models/CarModel.h"
#include "content/models/WheelStyle.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/graphics/Material.h"

namespace pl {

class Engine;
class Transform;

// Builds a car out of meshes (body, glass, lamps, trim) from its body numbers. The car stands on
// y = 0 with its nose along +z, the axles centred on the origin. No wheels are fitted: the
// mounts are empty for WheelModelBuilder wheels. Works without a window.
class CarModelBuilder {
 public:
  // The body's material is named "CarPaint" with `paint` as "_Color"; pass `sharedPaint` to
  // give several cars one material instead (its colour is left alone).
  static CarModel Build(Engine& engine, const std::string& name, const CarBodyShape& shape, Color paint,
                        Transform* parent = nullptr, std::shared_ptr<Material> sharedPaint = nullptr);

  // The wheel scale for a shape (the tyre diameter in metres).
  static float WheelSize(const CarBodyShape& shape);
  // How far each wheel centre sits from the middle, in metres.
  static float TrackHalfWidth(const CarBodyShape& shape);
  // The box a driven car collides with, in the model's space: its size and centre.
  struct Collider {
    Vec3 size, centre;
  };
  static Collider ColliderBox(const CarBodyShape& shape);

  // Fits a wheel in every mount the way the garage does (right side turned 180 degrees about y,
  // scaled by the car's wheel size): for pictures and showcases that have no wheel behaviour.
  static void FitWheels(Engine& engine, const CarModel& car, const WheelStyle& style);
};

}  // namespace pl
