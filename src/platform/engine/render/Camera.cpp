#include "platform/engine/render/Camera.h"

#include "platform/engine/Engine.h"

namespace pl {

Camera* Camera::main() {
  for (GameObject* go : Engine::Current().FindGameObjectsWithTag("MainCamera"))
    if (auto* c = go->GetComponent<Camera>(); c && c->enabled) return c;
  return nullptr;
}

}  // namespace pl
