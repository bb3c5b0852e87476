#pragma once

#include "platform/engine/Color.h"

namespace pl {

class Engine;
class GameObject;
class GarageController;
class Text;
class Transform;
class UIController;
class UnlockFreeCar;

// Internal to pl_content: what the garage scene's builders share while they build.
struct GarageSceneParts {
  Engine& e;
  Transform* canvas = nullptr;         // the root canvas
  Transform* garageScreen = nullptr;   // screen 0: the car, its panels and the maps
  GameObject* controllerObject = nullptr;  // "GarageController"
  GarageController* garage = nullptr;
  GameObject* screensObject = nullptr;  // "UIController"
  UIController* ui = nullptr;
  Text* moneyLabel = nullptr;
  UnlockFreeCar* freeCarPopup = nullptr;

  // Ink for text on the bright slot and button colours.
  static constexpr Color kDarkInk{0.06f, 0.06f, 0.08f, 1.0f};
  static constexpr Color kMutedInk{0.72f, 0.74f, 0.78f, 1.0f};
};

}  // namespace pl
