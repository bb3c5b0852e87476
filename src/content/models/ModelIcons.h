#pragma once

#include <memory>
#include <string>

#include "content/models/CarBodyShape.h"
#include "content/models/WheelStyle.h"
#include "platform/engine/Color.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

class Engine;

// The car icons and wheel preview pictures, made from the same models the game shows. Each call
// adds the sprite with a plain placeholder picture (what a run without a window keeps) and a
// ModelPicture that the window's renderer draws into it at start-up.
class ModelIcons {
 public:
  // Sprite "CarsIcons/<carId>", the car in its paint with `wheels` fitted.
  static std::shared_ptr<Sprite> AddCarIcon(Engine& engine, int carId, const CarBodyShape& shape, Color paint,
                                            const WheelStyle& wheels);
  // Sprite "WheelsPreview/wheel_NN" with NN = wheelId + 1 written with at least two digits.
  static std::shared_ptr<Sprite> AddWheelPreview(Engine& engine, int wheelId, const WheelStyle& style);
  // "wheel_01" for id 0, "wheel_10" for id 9, "wheel_100" for id 99.
  static std::string WheelPreviewName(int wheelId);

  static constexpr int kCarIconWidth = 256, kCarIconHeight = 160;
  static constexpr int kWheelPreviewSize = 128;
};

}  // namespace pl
