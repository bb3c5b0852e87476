#include "content/maps/MapShapes.h"

#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"

namespace pl {

GameObject* MapShapes::Solid(Engine& e, const std::string& name, Transform* parent, Mesh::Kind kind, Color color,
                             Vec3 at, Vec3 scale, bool emissive) {
  GameObject* go = e.CreateObject(name, parent);
  go->transform()->localPosition = at;
  go->transform()->localScale = scale;
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = Mesh::Primitive(kind);
  auto material = std::make_shared<Material>(name, color);
  material->emissive = emissive;
  renderer->sharedMaterials = {material};
  return go;
}

// An outline of n points gives n - 2 triangles: four points become 0,1,2 and 0,2,3, and fewer than
// three give none. The fan fits only shapes whose whole outline is visible from the first point.
std::shared_ptr<Mesh> MapShapes::FlatShape(const std::vector<Vec2>& outline) {
  auto mesh = std::make_shared<Mesh>();
  mesh->kind = Mesh::Kind::Triangles;
  for (Vec2 p : outline) mesh->vertices.push_back({p.x, p.y, 0.0f});
  for (uint32_t i = 1; i + 1 < outline.size(); ++i) mesh->indices.insert(mesh->indices.end(), {0u, i, i + 1});
  return mesh;
}

void MapShapes::Block(GameObject* go, Vec3 size, Vec3 center) {
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(size);
  box->SetCenter(center);
}

}  // namespace pl
