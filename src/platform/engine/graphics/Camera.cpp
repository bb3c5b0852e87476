#include "platform/engine/graphics/Camera.h"

#include "platform/engine/Engine.h"

namespace pl {

Camera* Camera::main() {
  for (GameObject* go : Engine::Current().FindGameObjectsWithTag("MainCamera"))
    if (auto* c = go->GetComponent<Camera>(); c && c->enabled) return c;
  return nullptr;
}

Camera* Camera::OnScreen(const Engine& engine) {
  Camera* best = nullptr;
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->enabled && !c->targetTexture && (!best || c->depth >= best->depth)) best = c;
  return best;
}

}  // namespace pl
