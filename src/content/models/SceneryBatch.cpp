#include "content/models/SceneryBatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "content/models/MeshBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {
namespace {

constexpr float kPi = 3.14159265f;

// Steps a linear congruential generator, relying on unsigned wrap-around, and returns a value from
// 0 up to but not including 1. The low 8 bits are dropped because they repeat quickly; the 24 kept
// fit a float exactly.
float Jitter(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

SceneryBatch::SceneryBatch(float cellSize) : cell_(std::max(cellSize, 1.0f)) {}

// The material must not be null, as Build reads its name.
int SceneryBatch::AddMaterial(std::shared_ptr<Material> material, bool castShadows) {
  surfaces_.push_back({std::move(material), castShadows});
  return static_cast<int>(surfaces_.size()) - 1;
}

SceneryBatch::Part& SceneryBatch::PartAt(int slot, Vec3 centre) {
  // Floor, not truncation: with cells of 10, x = 3 is in cell 0 and x = -3 in cell -1. Truncating
  // would put both in 0 and make that cell twice as wide.
  std::pair<int, int> area{static_cast<int>(std::floor(centre.x / cell_)), static_cast<int>(std::floor(centre.z / cell_))};
  return parts_[{slot, area}];
}

void SceneryBatch::Triangle(int slot, Vec3 a, Vec3 b, Vec3 c, Color color, Vec2 uva, Vec2 uvb, Vec2 uvc) {
  // A slot that AddMaterial has not returned is dropped here, so Build can index surfaces_ without
  // checking.
  if (slot < 0 || slot >= static_cast<int>(surfaces_.size())) return;
  // The whole triangle goes to the cell of its centre and may reach past the cell's edge; the two
  // halves of a quad can land in different cells.
  Part& p = PartAt(slot, (a + b + c) / 3.0f);
  p.positions.insert(p.positions.end(), {a, b, c});
  p.uvs.insert(p.uvs.end(), {uva, uvb, uvc});
  p.colors.insert(p.colors.end(), {color, color, color});
}

void SceneryBatch::Quad(int slot, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec2 uva, Vec2 uvb, Vec2 uvc,
                        Vec2 uvd) {
  Triangle(slot, a, b, c, color, uva, uvb, uvc);
  Triangle(slot, a, c, d, color, uva, uvc, uvd);
}

void SceneryBatch::Box(int slot, const glm::mat4& m, Color color, Vec2 tile) {
  auto at = [&](Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); };
  bool flip = glm::determinant(glm::mat3(m)) < 0.0f;
  for (int f = 0; f < 6; ++f) {
    Vec3 c[4];
    for (int k = 0; k < 4; ++k) c[k] = at(kUnitBoxFaces[f][k]);
    Vec2 uv[4]{};
    // The top and bottom faces, 2 and 3, and boxes without a tile keep all-zero coordinates.
    if (tile.x > 0.0f && tile.y > 0.0f && f != 2 && f != 3) {
      // Across the face from its first corner, and up from the box's bottom.
      Vec3 across = c[3] - c[0];
      float width = glm::length(Vec3(across.x, 0, across.z));
      float height = glm::length(c[1] - c[0]);
      uv[0] = {0, 0};
      uv[1] = {0, height / tile.y};
      // tile is the size of one repeat in world units: a face 6 wide with tile.x = 2 runs from 0
      // to 3.
      uv[2] = {width / tile.x, height / tile.y};
      uv[3] = {width / tile.x, 0};
    }
    if (flip) Quad(slot, c[3], c[2], c[1], c[0], color, uv[3], uv[2], uv[1], uv[0]);
    else Quad(slot, c[0], c[1], c[2], c[3], color, uv[0], uv[1], uv[2], uv[3]);
  }
}

void SceneryBatch::Box(int slot, Vec3 centre, Vec3 size, float headingDegrees, Color color, Vec2 tile) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), centre) *
                glm::rotate(glm::mat4(1.0f), glm::radians(headingDegrees), Vec3(0, 1, 0)) *
                glm::scale(glm::mat4(1.0f), size);
  Box(slot, m, color, tile);
}

void SceneryBatch::Column(int slot, Vec3 base, float radius, float height, int sides, Color color, float topScale) {
  sides = std::clamp(sides, 3, 32);
  Vec3 top = base + Vec3(0, height, 0);
  auto ring = [&](int i, float r, Vec3 centre) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return centre + Vec3(std::sin(a), 0, std::cos(a)) * r;
  };
  for (int i = 0; i < sides; ++i) {
    Vec3 b0 = ring(i, radius, base), b1 = ring(i + 1, radius, base);
    Vec3 t0 = ring(i, radius * topScale, top), t1 = ring(i + 1, radius * topScale, top);
    // Zero or less makes a cone, one triangle per side. Otherwise each side adds a quad and a
    // slice of the lid; the underside gets no face in either case.
    if (topScale <= 0.0f) Triangle(slot, b0, b1, top, color);
    else {
      Quad(slot, b0, b1, t1, t0, color);
      Triangle(slot, top, t0, t1, color);
    }
  }
}

void SceneryBatch::Stone(int slot, Vec3 base, Vec3 size, uint32_t seed, Color color) {
  // An octahedron split once, its corners pushed in and out.
  std::vector<Vec3> v = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int faces[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
  uint32_t state = seed * 2654435761u + 1u;
  std::vector<std::array<Vec3, 3>> tris;
  for (const auto& f : faces) {
    Vec3 a = v[f[0]], b = v[f[1]], c = v[f[2]];
    Vec3 ab = glm::normalize(a + b), bc = glm::normalize(b + c), ca = glm::normalize(c + a);
    tris.push_back({a, ab, ca});
    tris.push_back({ab, b, bc});
    tris.push_back({ca, bc, c});
    tris.push_back({ab, bc, ca});
  }
  // Remembers the push for each corner by its rounded position. Triangles meeting at a corner then
  // move it equally; separate random pushes would tear the surface open.
  std::map<std::tuple<int, int, int>, float> push;
  auto shaped = [&](Vec3 p) {
    std::tuple<int, int, int> key{static_cast<int>(std::lround(p.x * 100)), static_cast<int>(std::lround(p.y * 100)),
                                  static_cast<int>(std::lround(p.z * 100))};
    auto it = push.find(key);
    // Pushes lie between 0.75 and 1.2 and are drawn in the order corners are first met, so a seed
    // gives the same stone each time.
    if (it == push.end()) it = push.emplace(key, 0.75f + 0.45f * Jitter(state)).first;
    Vec3 q = p * it->second;
    // Cuts the bottom flat; adding 0.35 below then puts that flat on base.y.
    q.y = std::max(q.y, -0.35f);
    return base + Vec3(q.x * size.x * 0.5f, (q.y + 0.35f) * size.y * 0.6f, q.z * size.z * 0.5f);
  };
  for (const auto& t : tris) {
    Vec3 a = shaped(t[0]), b = shaped(t[1]), c = shaped(t[2]);
    Vec3 n = glm::cross(b - a, c - a);
    // Faces of the octahedron wind either way; turn each to face outwards.
    if (glm::dot(n, (a + b + c) / 3.0f - (base + Vec3(0, size.y * 0.2f, 0))) < 0.0f) std::swap(b, c);
    Triangle(slot, a, b, c, color);
  }
}

void SceneryBatch::GableRoof(int slot, Vec3 base, Vec2 size, float height, float headingDegrees, Color color) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), base) *
                glm::rotate(glm::mat4(1.0f), glm::radians(headingDegrees), Vec3(0, 1, 0));
  auto at = [&](float x, float y, float z) { return Vec3(m * Vec4(x, y, z, 1.0f)); };
  // The roof overhangs size by 0.4 on each side, so a width of 8 gives hx = 4.4; the ridge runs
  // along local z.
  float hx = size.x * 0.5f + 0.4f, hz = size.y * 0.5f + 0.4f;
  Vec3 l0 = at(-hx, 0, -hz), l1 = at(-hx, 0, hz), r0 = at(hx, 0, -hz), r1 = at(hx, 0, hz);
  Vec3 p0 = at(0, height, -hz), p1 = at(0, height, hz);
  Quad(slot, l0, l1, p1, p0, color);
  Quad(slot, r1, r0, p0, p1, color);
  Color gable{color.r * 0.85f, color.g * 0.85f, color.b * 0.85f, 1};
  Triangle(slot, l0, p0, r0, gable);
  Triangle(slot, r1, p1, l1, gable);
}

int SceneryBatch::triangleCount() const {
  size_t n = 0;
  for (const auto& [key, part] : parts_) n += part.positions.size() / 3;
  return static_cast<int>(n);
}

void SceneryBatch::Build(Engine& e, Transform* parent, const std::string& name) const {
  for (const auto& [key, part] : parts_) {
    if (part.positions.empty()) continue;
    const Surface& s = surfaces_[key.first];
    auto mesh = std::make_shared<Mesh>();
    mesh->kind = Mesh::Kind::Triangles;
    mesh->vertices = part.positions;
    mesh->uvs = part.uvs;
    mesh->colors = part.colors;
    mesh->indices.resize(part.positions.size());
    // No corners are shared, so the indices simply count up and the edges stay hard.
    for (size_t i = 0; i < mesh->indices.size(); ++i) mesh->indices[i] = static_cast<uint32_t>(i);
    std::string area = std::to_string(key.second.first) + "_" + std::to_string(key.second.second);
    GameObject* go = e.CreateObject(name + area + "_" + s.material->name, parent);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterials = {s.material};
    r->castShadows = s.castShadows;
  }
}

}  // namespace pl
