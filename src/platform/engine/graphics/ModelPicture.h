#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

class Engine;
class GameObject;

// A picture of a model (a car icon, a wheel preview). Add it to Resources under "ModelPictures";
// the window's renderer builds the model, draws it into `texture` once and removes the model:
// at once while something on screen shows the texture, otherwise in turn, one picture a frame.
// Headless nothing draws it and the texture keeps the pixels it was given.
struct ModelPicture {
  std::shared_ptr<Texture> texture;
  // Creates the model with its root at the origin; the renderer frames it by its bounds.
  std::function<GameObject*(Engine&)> build;
  // View direction around the model: yaw 0 looks at its front (+z), positive turns to its right.
  float yawDegrees = 0.0f;
  // Positive looks down on the model.
  float pitchDegrees = 12.0f;
  // Share of the picture the model fills (0..1).
  float fill = 0.9f;
  bool drawn = false;
};

}  // namespace pl
