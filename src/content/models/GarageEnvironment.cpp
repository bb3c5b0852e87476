#include "content/models/GarageEnvironment.h"

#include <algorithm>
#include <cmath>

#include "content/models/MeshBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {
namespace {

std::shared_ptr<Material> Mat(const char* name, Color c, float smooth, float metal = 0.0f, bool emissive = false) {
  auto m = std::make_shared<Material>(name, c);
  m->smoothness = smooth;
  m->metallic = metal;
  m->emissive = emissive;
  return m;
}

// The shared end of all drawable pieces. Position and scale are local to the parent, and the
// material is shared with other pieces, so changing it later recolours all that wear it.
GameObject* Piece(Engine& e, Transform* parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> m, Vec3 pos, Vec3 scale = Vec3(1.0f), bool shadows = true) {
  GameObject* go = e.CreateObject(name, parent);
  go->transform()->localPosition = pos;
  go->transform()->localScale = scale;
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->sharedMaterials = {std::move(m)};
  r->castShadows = shadows;
  return go;
}

// Primitives are one unit across, so `scale` is the full size in metres and `pos` the centre: the
// floor, 0.1 thick at y = -0.05, has its top at 0.
GameObject* Prim(Engine& e, Transform* parent, const char* name, Mesh::Kind kind, std::shared_ptr<Material> m,
                 Vec3 pos, Vec3 scale, bool shadows = true) {
  auto mesh = Mesh::Primitive(kind);
  // Large round pieces need more facets to stay round up close.
  if (kind == Mesh::Kind::Cylinder && std::max(scale.x, scale.z) > 2.0f) mesh->segments = 96;
  return Piece(e, parent, name, std::move(mesh), std::move(m), pos, scale, shadows);
}

// A flat ring about the y axis between two radii, from y0 to y1.
std::shared_ptr<Mesh> Ring(float inner, float outer, float y0, float y1) {
  MeshBuilder mb;
  // The profile repeats its first point to close the rectangle; without it the ring would lack its
  // inner wall.
  mb.RevolveY({{inner, y1}, {outer, y1}, {outer, y0}, {inner, y0}, {inner, y1}}, 72);
  return mb.Take();
}

}  // namespace

GarageParts GarageEnvironment::Build(Engine& engine, Transform* parent) {
  GarageParts parts;
  parts.root = engine.CreateObject("Garage Environment", parent);
  Transform* root = parts.root->transform();

  // One material per look, passed by shared pointer to every piece that uses it.
  auto floor = Mat("GarageFloor", {0.11f, 0.115f, 0.125f, 1}, 0.66f, 0.1f);
  auto wall = Mat("GarageWall", {0.17f, 0.18f, 0.21f, 1}, 0.3f);
  auto panel = Mat("GaragePanel", {0.22f, 0.23f, 0.27f, 1}, 0.35f);
  auto dark = Mat("GarageDark", {0.05f, 0.05f, 0.06f, 1}, 0.4f, 0.2f);
  auto metal = Mat("GarageMetal", {0.42f, 0.43f, 0.47f, 1}, 0.55f, 0.7f);
  auto accent = Mat("GarageAccent", {0.95f, 0.45f, 0.08f, 1}, 0.9f, 0.0f, true);
  auto panelLight = Mat("GarageCeilingLight", {0.95f, 0.97f, 1.0f, 1}, 0.9f, 0.0f, true);
  auto rubber = Mat("GarageTyres", {0.05f, 0.05f, 0.055f, 1}, 0.25f);
  auto red = Mat("GarageToolChest", {0.7f, 0.08f, 0.06f, 1}, 0.7f, 0.3f);
  auto blue = Mat("GarageDrums", {0.1f, 0.25f, 0.6f, 1}, 0.6f, 0.3f);

  Prim(engine, root, "Floor", Mesh::Kind::Box, floor, {0, -0.05f, 0}, {40, 0.1f, 40}, false);

  GameObject* table = Prim(engine, root, "Turntable Base", Mesh::Kind::Cylinder, dark, {0, 0.04f, 0}, {6.4f, 0.08f, 6.4f});
  (void)table;
  GameObject* plate = engine.CreateObject("Turntable", root);
  // The turntable's origin is its upper surface: the plate is 0.04 thick and centred 0.02 below,
  // so its top is at local 0, where a car's tyres stand.
  plate->transform()->localPosition = {0, 0.12f, 0};
  Prim(engine, plate->transform(), "Plate", Mesh::Kind::Cylinder, metal, {0, -0.02f, 0}, {6.0f, 0.04f, 6.0f});
  Piece(engine, plate->transform(), "Plate Ring", Ring(2.9f, 2.94f, 0.0f, 0.006f), accent, {0, 0, 0}, Vec3(1.0f), false);
  // This ring straddles the rim of the base, whose radius is 6.4 / 2 = 3.2. It belongs to the root
  // and stays still, while the plate's ring turns.
  Piece(engine, root, "Base Light", Ring(3.19f, 3.21f, 0.03f, 0.06f), accent, {0, 0, 0}, Vec3(1.0f), false);
  parts.turntable = plate->transform();

  // Walls: back and sides, with panels, a dark skirting and a lit stripe.
  const float back = -8.0f, side = 9.0f, h = 6.0f;
  Prim(engine, root, "Back Wall", Mesh::Kind::Box, wall, {0, h * 0.5f, back - 0.1f}, {2 * side, h, 0.2f}, false);
  Prim(engine, root, "Left Wall", Mesh::Kind::Box, wall, {-side - 0.1f, h * 0.5f, 0}, {0.2f, h, 20.0f}, false);
  Prim(engine, root, "Right Wall", Mesh::Kind::Box, wall, {side + 0.1f, h * 0.5f, 0}, {0.2f, h, 20.0f}, false);
  // Panels 2.2 wide at a pitch of 2.5 leave gaps of 0.3, and the outermost ends at 8.6, inside the
  // side walls at 9. They stand 5 cm off the wall, less than the skirting's 10.
  for (int i = -3; i <= 3; ++i)
    Prim(engine, root, "Wall Panel", Mesh::Kind::Box, panel, {i * 2.5f, 2.6f, back + 0.02f}, {2.2f, 3.2f, 0.06f}, false);
  for (int i = -3; i <= 3; ++i) {
    Prim(engine, root, "Wall Panel", Mesh::Kind::Box, panel, {-side + 0.02f, 2.6f, i * 2.7f}, {0.06f, 3.2f, 2.4f}, false);
    Prim(engine, root, "Wall Panel", Mesh::Kind::Box, panel, {side - 0.02f, 2.6f, i * 2.7f}, {0.06f, 3.2f, 2.4f}, false);
  }
  Prim(engine, root, "Skirting", Mesh::Kind::Box, dark, {0, 0.3f, back + 0.05f}, {2 * side, 0.6f, 0.1f}, false);
  Prim(engine, root, "Skirting", Mesh::Kind::Box, dark, {-side + 0.05f, 0.3f, 0}, {0.1f, 0.6f, 20.0f}, false);
  Prim(engine, root, "Skirting", Mesh::Kind::Box, dark, {side - 0.05f, 0.3f, 0}, {0.1f, 0.6f, 20.0f}, false);
  Prim(engine, root, "Wall Stripe", Mesh::Kind::Box, accent, {0, 4.45f, back + 0.06f}, {2 * side, 0.035f, 0.04f}, false);
  Prim(engine, root, "Wall Stripe", Mesh::Kind::Box, accent, {-side + 0.06f, 4.45f, 0}, {0.04f, 0.035f, 20.0f}, false);
  Prim(engine, root, "Wall Stripe", Mesh::Kind::Box, accent, {side - 0.06f, 4.45f, 0}, {0.04f, 0.035f, 20.0f}, false);
  // Shadow casting is off here because the key light shines from above the ceiling, which would
  // otherwise shade the whole room.
  Prim(engine, root, "Ceiling", Mesh::Kind::Box, dark, {0, h + 0.1f, 0}, {2 * side, 0.2f, 20.0f}, false);

  // Ceiling light panels over the turntable: what the paint reflects.
  for (float x : {-1.6f, 0.0f, 1.6f})
    Prim(engine, root, "Ceiling Light", Mesh::Kind::Box, panelLight, {x, h - 0.05f, 0}, {0.35f, 0.05f, 7.0f}, false);

  // Props in the back corners.
  Prim(engine, root, "Tool Chest", Mesh::Kind::Box, red, {-6.2f, 0.55f, back + 0.55f}, {1.6f, 1.1f, 0.8f});
  // The chest's front face is at back + 0.95, so the handles at 0.96 are half sunk into it. The
  // four rise from 0.25 to 1.0 on a chest 1.1 high.
  for (int d = 0; d < 4; ++d)
    Prim(engine, root, "Drawer Handle", Mesh::Kind::Box, metal, {-6.2f, 0.25f + d * 0.25f, back + 0.96f},
         {1.2f, 0.03f, 0.03f}, false);
  // Each tyre is 0.26 high at a pitch of 0.27, so a thin gap separates them.
  for (int stack = 0; stack < 2; ++stack)
    for (int k = 0; k < 4; ++k)
      Prim(engine, root, "Tyre Stack", Mesh::Kind::Cylinder, rubber, {-7.6f + stack * 0.05f, 0.14f + k * 0.27f, back + 1.6f + stack * 0.8f},
           {0.68f, 0.26f, 0.68f});
  for (int k = 0; k < 3; ++k)
    Prim(engine, root, "Drum", Mesh::Kind::Cylinder, blue, {6.4f + k * 0.65f, 0.45f, back + 0.6f}, {0.58f, 0.9f, 0.58f});
  Prim(engine, root, "Workbench", Mesh::Kind::Box, metal, {3.6f, 0.9f, back + 0.45f}, {2.4f, 0.06f, 0.8f});
  for (float x : {2.5f, 4.7f})
    Prim(engine, root, "Bench Leg", Mesh::Kind::Box, dark, {x, 0.45f, back + 0.45f}, {0.06f, 0.9f, 0.7f});

  // Light: a key light from above with shadows, warm and cool rims for the paint's edges.
  GameObject* key = engine.CreateObject("Key Light", root);
  key->transform()->localPosition = {3.0f, 9.0f, 5.0f};
  // The position must be set first, since the aim is worked out from it. For a directional light
  // only the resulting direction shapes the shading.
  key->transform()->LookAt(Vec3(0.0f));
  auto* kl = key->AddComponent<Light>();
  kl->type = Light::Type::Directional;
  kl->color = {1.0f, 0.97f, 0.92f, 1};
  kl->intensity = 1.15f;
  kl->shadows = true;
  kl->ambient = {0.3f, 0.32f, 0.38f, 1};
  parts.keyLight = key;
  struct Rim {
    const char* name;
    Vec3 pos;
    Color color;
  };
  // Both rims stand behind the car as seen from the returned camera pose, so they light its
  // outline. They cast no shadows, leaving the key light's as the only ones.
  for (const Rim& r : {Rim{"Rim Light Cool", {-5.5f, 5.0f, -5.0f}, {0.45f, 0.6f, 1.0f, 1}},
                       Rim{"Rim Light Warm", {6.0f, 4.5f, -4.0f}, {1.0f, 0.7f, 0.4f, 1}}}) {
    GameObject* go = engine.CreateObject(r.name, root);
    go->transform()->localPosition = r.pos;
    auto* l = go->AddComponent<Light>();
    l->type = Light::Type::Point;
    l->color = r.color;
    l->intensity = 1.0f;
    l->shadows = false;
  }

  // The pose is in the room's own coordinates and is not moved by `parent`. The background fields
  // keep their defaults from GarageParts.
  parts.cameraPosition = {3.0f, 1.45f, 3.9f};
  parts.cameraTarget = {0.0f, 0.5f, 0.0f};
  return parts;
}

}  // namespace pl
