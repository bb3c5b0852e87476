#include "platform/vehicle/MapPanning.h"

#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"

namespace pl {

void MapPanning::Update() {
  Camera* cam = mapCamera.get();
  const Input& in = engine().input();
  if (!cam || in.touchCount() != 1) return;
  const Touch& t = in.touches().front();
  if (t.phase != TouchPhase::Moved) return;
  int height = engine().app().screenHeight;
  if (height <= 0) return;
  // World units per pixel of an orthographic view: its height is twice the size.
  float perPixel = 2.0f * std::fabs(cam->orthographicSize) / static_cast<float>(height);
  Transform* ct = cam->transform();
  Vec3 move = ct->right() * t.deltaPosition.x + ct->up() * t.deltaPosition.y;
  ct->SetPosition(ct->position() - move * perPixel);
}

}  // namespace pl
