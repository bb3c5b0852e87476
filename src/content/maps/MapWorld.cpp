#include "content/maps/MapWorld.h"

#include <memory>
#include <string>

#include "content/maps/MapData.h"
#include "content/maps/MapShapes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/physics/PlaneCollider.h"

namespace pl {
namespace {

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

GameObject* Ribbon(Engine& e, const std::string& name, Transform* parent, const MapRoad& road, float width, float y,
                   Color color) {
  auto mesh = Mesh::Primitive(Mesh::Kind::Ribbon);
  mesh->width = width;
  for (Vec2 p : road.points) mesh->vertices.push_back({p.x, y, p.y});
  if (road.closed) mesh->vertices.push_back({road.points[0].x, y, road.points[0].y});
  GameObject* go = e.CreateObject(name, parent);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = mesh;
  renderer->sharedMaterials = {std::make_shared<Material>(name, color)};
  renderer->castShadows = false;
  return go;
}

void Prop(Engine& e, Transform* parent, const MapProp& p, int index) {
  std::string name = "Prop" + std::to_string(index);
  GameObject* root = e.CreateObject(name, parent);
  root->transform()->localPosition = {p.at.x, 0.0f, p.at.y};
  root->transform()->SetLocalEulerAngles({0, p.heading, 0});
  Transform* t = root->transform();
  const Vec3 s = p.size;
  switch (p.kind) {
    case MapProp::Kind::Building: {
      GameObject* body = MapShapes::Solid(e, "Body", t, Mesh::Kind::Box, p.color, {0, s.y * 0.5f, 0}, s);
      MapShapes::Block(body, Vec3(1.0f));
      MapShapes::Solid(e, "Roof", t, Mesh::Kind::Box, Shade(p.color, 0.7f), {0, s.y + 0.4f, 0}, {s.x * 0.9f, 0.8f, s.z * 0.9f});
      // Window bands on the two long faces.
      for (float y = 4.0f; y < s.y - 2.0f; y += 4.0f)
        MapShapes::Solid(e, "Windows", t, Mesh::Kind::Box, {0.16f, 0.2f, 0.26f, 1}, {0, y, 0}, {s.x + 0.1f, 1.4f, s.z * 0.86f});
      break;
    }
    case MapProp::Kind::Tree: {
      GameObject* trunk = MapShapes::Solid(e, "Trunk", t, Mesh::Kind::Cylinder, {0.36f, 0.25f, 0.16f, 1},
                                           {0, s.y * 0.25f, 0}, {0.6f, s.y * 0.5f, 0.6f});
      MapShapes::Block(trunk, Vec3(1.0f));
      MapShapes::Solid(e, "Crown", t, Mesh::Kind::Sphere, p.color, {0, s.y * 0.65f, 0}, {s.x, s.y * 0.7f, s.z});
      break;
    }
    case MapProp::Kind::Rock: {
      GameObject* rock = MapShapes::Solid(e, "Rock", t, Mesh::Kind::Sphere, p.color, {0, s.y * 0.35f, 0}, s);
      MapShapes::Block(rock, {0.8f, 1.0f, 0.8f});
      break;
    }
    case MapProp::Kind::Cactus: {
      GameObject* stem = MapShapes::Solid(e, "Stem", t, Mesh::Kind::Capsule, p.color, {0, s.y * 0.5f, 0},
                                          {s.x, s.y, s.x});
      MapShapes::Block(stem, {0.5f, 1.0f, 0.5f});
      MapShapes::Solid(e, "ArmL", t, Mesh::Kind::Capsule, p.color, {-s.x * 0.9f, s.y * 0.6f, 0}, {s.x * 0.7f, s.y * 0.4f, s.x * 0.7f});
      MapShapes::Solid(e, "ArmR", t, Mesh::Kind::Capsule, p.color, {s.x * 0.9f, s.y * 0.45f, 0}, {s.x * 0.7f, s.y * 0.35f, s.x * 0.7f});
      break;
    }
    case MapProp::Kind::Mesa: {
      GameObject* base = MapShapes::Solid(e, "Base", t, Mesh::Kind::Box, p.color, {0, s.y * 0.35f, 0}, {s.x, s.y * 0.7f, s.z});
      MapShapes::Block(base, Vec3(1.0f));
      MapShapes::Solid(e, "Top", t, Mesh::Kind::Box, Shade(p.color, 0.88f), {0, s.y * 0.85f, 0}, {s.x * 0.75f, s.y * 0.3f, s.z * 0.7f});
      break;
    }
    case MapProp::Kind::Lamp: {
      GameObject* pole = MapShapes::Solid(e, "Pole", t, Mesh::Kind::Cylinder, {0.3f, 0.32f, 0.35f, 1}, {0, s.y * 0.5f, 0},
                                          {0.3f, s.y, 0.3f});
      MapShapes::Block(pole, Vec3(1.0f));
      MapShapes::Solid(e, "Lamp", t, Mesh::Kind::Box, {1.0f, 0.92f, 0.7f, 1}, {0, s.y, 0}, {0.8f, 0.3f, 0.8f}, true);
      break;
    }
    case MapProp::Kind::Dune: {
      GameObject* dune = MapShapes::Solid(e, "Dune", t, Mesh::Kind::Sphere, p.color, {0, 0, 0}, {s.x, s.y * 2.0f, s.z});
      MapShapes::Block(dune, {0.8f, 0.5f, 0.8f}, {0, 0.25f, 0});
      break;
    }
  }
}

}  // namespace

void MapWorld::Build(Engine& e, const MapData& map) {
  GameObject* ground = MapShapes::Solid(e, "Ground", nullptr, Mesh::Kind::Plane, map.groundColor, Vec3(0.0f),
                                        {map.groundSize, 1.0f, map.groundSize});
  ground->AddComponent<PlaneCollider>();
  ground->GetComponent<MeshRenderer>()->castShadows = false;

  // A low wall round the ground's edge keeps the cars on it.
  GameObject* boundary = e.CreateObject("Boundary");
  float half = map.groundSize * 0.5f;
  for (int side = 0; side < 4; ++side) {
    bool alongX = side < 2;
    float offset = side % 2 == 0 ? half : -half;
    Vec3 at = alongX ? Vec3(0, 1.0f, offset) : Vec3(offset, 1.0f, 0);
    Vec3 size = alongX ? Vec3(map.groundSize, 2.0f, 1.5f) : Vec3(1.5f, 2.0f, map.groundSize);
    GameObject* wall = MapShapes::Solid(e, "Wall" + std::to_string(side), boundary->transform(), Mesh::Kind::Box,
                                        {0.55f, 0.56f, 0.6f, 1}, at, size);
    MapShapes::Block(wall, Vec3(1.0f));
  }

  GameObject* roads = e.CreateObject("Roads");
  for (size_t i = 0; i < map.roads.size(); ++i) {
    const MapRoad& road = map.roads[i];
    Ribbon(e, "Road" + std::to_string(i), roads->transform(), road, road.width, 0.02f, map.roadColor);
    Ribbon(e, "Line" + std::to_string(i), roads->transform(), road, 0.25f, 0.03f, {0.85f, 0.82f, 0.6f, 1});
  }

  GameObject* scenery = e.CreateObject("Scenery");
  int index = 0;
  for (const MapProp& p : map.props) Prop(e, scenery->transform(), p, index++);
  for (const MapProp& p : map.ScatteredProps()) Prop(e, scenery->transform(), p, index++);

  GameObject* sun = e.CreateObject("Directional Light");
  sun->AddComponent<Light>();
  sun->transform()->SetLocalEulerAngles({50, -30, 0});
}

}  // namespace pl
