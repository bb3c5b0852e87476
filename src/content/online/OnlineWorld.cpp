#include "content/online/OnlineWorld.h"

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PlaneCollider.h"

namespace pl {
namespace {

constexpr Color kGround{0.34f, 0.4f, 0.36f, 1};
constexpr Color kRoad{0.16f, 0.16f, 0.18f, 1};
constexpr Color kLine{0.85f, 0.82f, 0.6f, 1};
constexpr Color kWall{0.55f, 0.56f, 0.6f, 1};

GameObject* Solid(Engine& e, const std::string& name, Transform* parent, Mesh::Kind kind, Color color, Vec3 at,
                  Vec3 scale) {
  GameObject* go = e.CreateObject(name, parent);
  go->transform()->localPosition = at;
  go->transform()->localScale = scale;
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = Mesh::Primitive(kind);
  renderer->sharedMaterials = {std::make_shared<Material>(name, color)};
  return go;
}

// A unit box mesh scaled to `size` whose collider is the same box.
GameObject* Block(Engine& e, const std::string& name, Transform* parent, Color color, Vec3 at, Vec3 size) {
  GameObject* go = Solid(e, name, parent, Mesh::Kind::Box, color, at, size);
  // The collider stays a unit cube because the object's scale already holds `size`; giving it
  // `size` as well would apply the scale twice.
  go->AddComponent<BoxCollider>()->SetSize(Vec3(1.0f));
  return go;
}

// Only x and z of each point are used; y is replaced by `height`, which lets one line serve
// several layers. The strip gets no collider, so cars drive on the ground plane beneath it.
void Ribbon(Engine& e, const std::string& name, Transform* parent, const std::vector<Vec3>& line, float width,
            float height, Color color) {
  GameObject* go = e.CreateObject(name, parent);
  auto* renderer = go->AddComponent<MeshRenderer>();
  auto mesh = Mesh::Primitive(Mesh::Kind::Ribbon);
  mesh->width = width;
  for (Vec3 p : line) mesh->vertices.push_back({p.x, height, p.z});
  renderer->mesh = mesh;
  renderer->sharedMaterials = {std::make_shared<Material>(name, color)};
  renderer->castShadows = false;
}

}  // namespace

std::vector<Transform*> OnlineWorld::Build(Engine& e) {
  GameObject* ground = Solid(e, "Ground", nullptr, Mesh::Kind::Plane, kGround, Vec3(0.0f), {kGroundSize, 1, kGroundSize});
  ground->AddComponent<PlaneCollider>();
  ground->isStatic = true;
  ground->GetComponent<MeshRenderer>()->castShadows = false;

  GameObject* boundary = e.CreateObject("Boundary");
  boundary->isStatic = true;
  float half = kGroundSize * 0.5f;
  for (int side = 0; side < 4; ++side) {
    bool alongX = side < 2;
    float offset = side % 2 == 0 ? half : -half;
    Vec3 at = alongX ? Vec3(0, 1, offset) : Vec3(offset, 1, 0);
    Vec3 size = alongX ? Vec3(kGroundSize, 2, 1.5f) : Vec3(1.5f, 2, kGroundSize);
    Block(e, "Wall" + std::to_string(side), boundary->transform(), kWall, at, size);
  }

  GameObject* roads = e.CreateObject("Roads");
  roads->isStatic = true;
  std::vector<Vec3> loop = {{-110, 0, -80}, {110, 0, -80}, {130, 0, -60}, {130, 0, 60}, {110, 0, 80},
                            {-110, 0, 80}, {-130, 0, 60}, {-130, 0, -60}, {-110, 0, -80}};
  Ribbon(e, "Road", roads->transform(), loop, 14.0f, 0.02f, kRoad);
  Ribbon(e, "RoadLine", roads->transform(), loop, 0.35f, 0.03f, kLine);
  std::vector<Vec3> cross = {{0, 0, -80}, {0, 0, 80}};
  Ribbon(e, "CrossRoad", roads->transform(), cross, 12.0f, 0.021f, kRoad);

  GameObject* town = e.CreateObject("Buildings");
  town->isStatic = true;
  const Color shades[] = {{0.62f, 0.58f, 0.52f, 1}, {0.46f, 0.52f, 0.6f, 1}, {0.7f, 0.66f, 0.6f, 1}};
  int n = 0;
  for (float x : {-80.0f, -45.0f, 45.0f, 80.0f})
    for (float z : {-35.0f, 0.0f, 35.0f}) {
      float h = 10.0f + static_cast<float>((n * 7) % 5) * 6.0f;
      Block(e, "Building" + std::to_string(n), town->transform(), shades[n % 3], {x, h * 0.5f, z}, {22, h, 20});
      ++n;
    }

  GameObject* sun = e.CreateObject("Directional Light");
  sun->AddComponent<Light>();
  sun->transform()->SetLocalEulerAngles({50, -30, 0});

  std::vector<Transform*> points;
  for (int i = 0; i < 4; ++i) {
    GameObject* p = e.CreateObject("SpawnPoint" + std::to_string(i + 1));
    // Side by side across the start straight, facing along it (+x).
    p->transform()->localPosition = {-60.0f + 10.0f * static_cast<float>(i % 2), 0.5f, -86.0f + 4.0f * static_cast<float>(i)};
    p->transform()->SetLocalEulerAngles({0, 90, 0});
    points.push_back(p->transform());
  }
  return points;
}

}  // namespace pl
