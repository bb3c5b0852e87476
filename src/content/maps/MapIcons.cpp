#include "content/maps/MapIcons.h"

#include <memory>

#include "content/maps/MapShapes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "racing/DestinationPointManager.h"

namespace pl {
namespace {

constexpr float kIconScale = 9.0f;  // metres; readable on both maps

GameObject* Flat(Engine& e, const char* name, Transform* parent, const std::vector<Vec2>& outline, Color color) {
  GameObject* go = e.CreateObject(name, parent);
  go->transform()->localScale = Vec3(kIconScale);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = MapShapes::FlatShape(outline);
  auto material = std::make_shared<Material>(name, color);
  // Self-lit, so the colour on the map does not depend on the sun; with shadows off, an icon high
  // over the road leaves no dark patch on it.
  material->emissive = true;
  renderer->sharedMaterials = {material};
  renderer->castShadows = false;
  return go;
}

}  // namespace

void MapIcons::RegisterPlayerIcon(Engine& engine) {
  engine.RegisterPrefab(kPlayerIcon, [](Engine& e) {
    // The tip must come first because the fan starts there. The notch at (0, -0.4) makes the
    // outline concave, and a fan from a tail corner would fill it in.
    return Flat(e, kPlayerIcon, nullptr, {{0, 1}, {0.75f, -0.85f}, {0, -0.4f}, {-0.75f, -0.85f}}, {1, 1, 1, 1});
  });
}

GameObject* MapIcons::RaceIcon(Engine& e, Transform* parent, float height, Color color) {
  GameObject* icon = Flat(e, DestinationPointManager::kMapIconName, parent, {{0, 1.1f}, {1.1f, 0}, {0, -1.1f}, {-1.1f, 0}}, color);
  icon->transform()->localPosition = {0, height, 0};
  icon->transform()->SetRotation(EulerToQuat({90, 0, 0}));
  return icon;
}

}  // namespace pl
