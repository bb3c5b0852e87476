#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class Camera;

// Drag with one finger to pan an orthographic map camera: the map follows the finger. Switch
// it with the behaviour's enabled flag.
class MapPanning : public Behaviour {
  PL_BEHAVIOUR(MapPanning)
 public:
  Ref<Camera> mapCamera;
  void Update() override;
};

}  // namespace pl
