#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace pl {

// The look of a place's sky and air, for cameras that clear to the sky. Colours are display
// colours; fog blends towards `fogColor` from `fogStart` to `fogEnd` metres from the camera.
// Without one in the scene, a camera derives its sky from its background colour.
class SkyAndFog : public Component {
 public:
  Color zenith{0.32f, 0.52f, 0.85f, 1};
  Color horizon{0.78f, 0.86f, 0.95f, 1};
  Color ground{0.35f, 0.34f, 0.3f, 1};
  float clouds = 0.5f;  // 0 a clear sky, 1 overcast
  Color fogColor{0.78f, 0.86f, 0.95f, 1};
  float fogStart = 150.0f;
  float fogEnd = 900.0f;
};

}  // namespace pl
