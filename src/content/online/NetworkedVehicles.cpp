#include "content/online/NetworkedVehicles.h"

#include <memory>
#include <string>

#include "car/CarCustomizationMap.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "racing/online/OnlineCarLook.h"
#include "racing/online/OnlineCarMarker.h"
#include "racing/online/OnlineCarSync.h"
#include "racing/online/OnlineNames.h"

namespace pl {
namespace {

// Where the tracks content keeps the drivable car templates, in car id order.
constexpr const char* kDrivingCars = "DrivingCars";
constexpr const char* kPlayerIcon = "PlayerIcon";

// The paint material the car's body was built with: the first material of the first
// descendant tagged "ColorBody", before any renderer has made its own instances.
std::shared_ptr<Material> BodyPaint(GameObject* car) {
  std::vector<GameObject*> all;
  car->CollectInChildren(all, true);
  for (GameObject* go : all) {
    if (!go->CompareTag("ColorBody")) continue;
    auto* renderer = go->GetComponent<MeshRenderer>();
    return renderer && !renderer->sharedMaterials.empty() ? renderer->sharedMaterials.front() : nullptr;
  }
  return nullptr;
}

}  // namespace

std::vector<Prefab> NetworkedVehicles::Templates(Engine& engine) {
  std::vector<Prefab> out;
  for (const auto& p : engine.resources().LoadAll<Prefab>(kDrivingCars)) out.push_back(*p);
  return out;
}

void NetworkedVehicles::RegisterTwins(Engine& engine) {
  for (const Prefab& car : Templates(engine)) {
    std::string twin = std::string(online::kNetworkedVehicles) + "/" + car.name;
    if (engine.HasPrefab(twin)) continue;
    engine.RegisterPrefab(twin, [name = car.name](Engine& e) -> GameObject* {
      GameObject* go = e.Instantiate(name);
      if (!go) return go;
      // Both painters look for the instance of the body's paint by its name; given the
      // material itself, each finds it whichever of them makes the instances first.
      std::shared_ptr<Material> paint = BodyPaint(go);
      go->AddComponent<OnlineCarSync>();
      go->AddComponent<OnlineCarLook>()->paintMaterial = paint;
      go->AddComponent<OnlineCarMarker>();
      if (auto* mapPaint = go->GetComponent<CarCustomizationMap>()) mapPaint->paintMaterial = paint;
      return go;
    });
  }
}

void NetworkedVehicles::EnsurePlayerIcon(Engine& engine) {
  if (engine.HasPrefab(kPlayerIcon)) return;
  engine.RegisterPrefab(kPlayerIcon, [](Engine& e) {
    GameObject* icon = e.CreateObject(kPlayerIcon);
    icon->transform()->localScale = Vec3(9.0f);
    auto* renderer = icon->AddComponent<MeshRenderer>();
    auto arrow = std::make_shared<Mesh>();
    arrow->kind = Mesh::Kind::Triangles;
    arrow->vertices = {{0, 1, 0}, {0.75f, -0.85f, 0}, {0, -0.4f, 0}, {-0.75f, -0.85f, 0}};
    arrow->indices = {0, 1, 2, 0, 2, 3};
    renderer->mesh = arrow;
    auto material = std::make_shared<Material>(kPlayerIcon, Color(1, 1, 1, 1));
    material->emissive = true;
    renderer->sharedMaterials = {material};
    renderer->castShadows = false;
    return icon;
  });
}

}  // namespace pl
