#include "content/tracks/TrackScenery.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

#include "content/tracks/RaceLayers.h"
#include "content/models/SceneryBatch.h"
#include "content/models/WorldTextures.h"
#include "content/tracks/TrackLayout.h"
#include "content/tracks/TrackTerrain.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/graphics/SkyAndFog.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/vehicle/WaypointsContainer.h"

namespace pl {
namespace {

constexpr float kGateDepth = 4.0f;  // along the road: a car at speed is inside for several steps
constexpr float kGateHeight = 5.0f;
constexpr float kRoadTile = 12.0f;  // metres of road per repeat of its texture
constexpr float kKerbWidth = 1.4f;
constexpr float kRailOffset = 2.2f;  // guard rails stand this far beyond the road edge

// Creates an object that is only drawn. Callers add a collider themselves where cars must hit it,
// and several objects may share one material.
GameObject* Shape(Engine& e, const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh,
                  const std::shared_ptr<Material>& material) {
  GameObject* go = e.CreateObject(name, parent);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = std::move(mesh);
  renderer->sharedMaterials = {material};
  return go;
}

// Degrees about Y, with 0 along +Z and 90 along +X: (1, 0, 0) gives atan2(1, 0), which is 90.
// Height is ignored, so slopes need a separate pitch.
float HeadingOf(Vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// Blends the colour channels only; alpha comes out as 1 whatever the inputs hold.
Color Mix(Color a, Color b, float k) { return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1}; }

// Brightness from 0 to 1 for colours in that range. Ground above 0.8 is treated as snow by
// BuildLand and AddScatter, so both thresholds should move together.
float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Left of the road at a point of its line, seen driving along it.
Vec3 LeftOf(Vec3 along) {
  Vec3 flat(along.x, 0, along.z);
  // A direction with no horizontal part has no side, and normalising a zero vector would give NaN,
  // so a fixed unit vector is returned.
  if (glm::length(flat) < 1e-6f) return Vec3(-1, 0, 0);
  return glm::normalize(glm::cross(Vec3(0, 1, 0), flat));
}

// Parallel arrays with one entry per smoothed point: index i means the same place in all four. The
// side vectors are horizontal and of unit length, and `along` is the distance in metres from the
// first point.
struct RoadLine {
  std::vector<Vec3> points;
  std::vector<Vec3> left;
  std::vector<float> along;
  // Turn per metre at each point: positive turning left.
  std::vector<float> bend;
};

RoadLine LineOf(const TrackLayout& t) {
  RoadLine r;
  r.points = t.SmoothLine(8);
  size_t n = r.points.size();
  float run = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    // On a closed track the last point is taken as a repeat of the first, so the neighbours wrap
    // to n - 2 and 1. Using the repeat itself would give a zero-length leg. An open track's ends
    // use themselves as the missing neighbour.
    Vec3 prev = r.points[i == 0 ? (t.closed ? n - 2 : 0) : i - 1];
    Vec3 next = r.points[i + 1 < n ? i + 1 : (t.closed ? 1 : n - 1)];
    r.left.push_back(LeftOf(next - prev));
    if (i > 0) run += glm::distance(r.points[i], r.points[i - 1]);
    r.along.push_back(run);
    Vec3 a = r.points[i] - prev, b = next - r.points[i];
    a.y = b.y = 0.0f;
    // The turn is spread over half of each leg, hence the factor 2 below. Two 5 m legs meeting at
    // 0.1 rad give 2 * 0.1 / 10 = 0.02 per metre, a radius of 50 m. Heights were zeroed first so
    // that hills don't count as bends.
    float len = glm::length(a) + glm::length(b);
    float turn = 0.0f;
    // An end of an open line, or a doubled point, has a leg of no length and so no angle; its bend
    // stays 0.
    if (glm::length(a) > 1e-4f && glm::length(b) > 1e-4f) {
      float cross = a.z * b.x - a.x * b.z;
      turn = std::atan2(-cross, glm::dot(a, b));
    }
    r.bend.push_back(len > 1e-4f ? 2.0f * turn / len : 0.0f);
  }
  return r;
}

// The drivable surface: flat across, following the centre line's height, one collider with it.
void BuildRoad(Engine& e, const TrackLayout& t, const RoadLine& line) {
  auto mesh = std::make_shared<Mesh>();
  mesh->kind = Mesh::Kind::Triangles;
  float half = t.roadWidth * 0.5f;
  for (size_t i = 0; i < line.points.size(); ++i) {
    Vec3 p = line.points[i];
    float v = line.along[i] / kRoadTile;
    mesh->vertices.push_back(p + line.left[i] * half);
    mesh->vertices.push_back(p - line.left[i] * half);
    mesh->uvs.push_back({0, v});
    mesh->uvs.push_back({1, v});
  }
  for (uint32_t i = 0; i + 1 < line.points.size(); ++i) {
    uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    mesh->indices.insert(mesh->indices.end(), {l0, l1, r1, l0, r1, r0});
  }
  auto material = std::make_shared<Material>("Road", Color(1, 1, 1, 1));
  material->mainTexture = WorldTextures::Road(t.roadColor);
  material->smoothness = 0.15f;
  GameObject* road = Shape(e, "Road", nullptr, mesh, material);
  road->isStatic = true;
  road->GetComponent<MeshRenderer>()->castShadows = false;
  road->AddComponent<MeshCollider>()->SetMesh(*mesh);
}

void BuildLand(Engine& e, const TrackLayout& t, const TrackTerrain& land) {
  GameObject* ground = e.CreateObject("Ground");
  ground->isStatic = true;
  auto material = std::make_shared<Material>("Ground", Color(1, 1, 1, 1));
  material->mainTexture = WorldTextures::Grain(0.12f);
  material->smoothness = Luma(t.groundColor) > 0.8f ? 0.3f : 0.05f;
  int n = 0;
  for (const auto& piece : land.Pieces(24, t.groundColor)) {
    GameObject* go = Shape(e, "Land" + std::to_string(n++), ground->transform(), piece, material);
    go->GetComponent<MeshRenderer>()->castShadows = false;
  }
  // The pieces are drawn; the land collides as one height grid, the same triangles.
  GameObject* grid = e.CreateObject("LandHeights", ground->transform());
  grid->transform()->localPosition = {land.boundsMin().x, 0.0f, land.boundsMin().y};
  grid->AddComponent<HeightfieldCollider>()->SetHeights(land.columns(), land.rows(), land.cell(), land.heights());
}

// Red and white kerbs on the inside of the bends, where a driver clips the apex.
void AddKerbs(SceneryBatch& batch, int slot, const TrackLayout& t, const RoadLine& line) {
  const float half = t.roadWidth * 0.5f;
  std::vector<int> sides = TrackScenery::KerbSides(t);
  float stripe = 0.0f;
  for (size_t i = 0; i + 1 < line.points.size(); ++i) {
    if (sides[i] == 0) continue;
    float side = static_cast<float>(sides[i]);  // the inside of the bend
    Vec3 a = line.points[i], b = line.points[i + 1];
    Vec3 la = line.left[i] * side, lb = line.left[i + 1] * side;
    int pieces = std::max(1, static_cast<int>(glm::distance(a, b) / 1.5f));
    for (int k = 0; k < pieces; ++k) {
      float k0 = static_cast<float>(k) / pieces, k1 = static_cast<float>(k + 1) / pieces;
      Vec3 p0 = a + (b - a) * k0, p1 = a + (b - a) * k1;
      Vec3 s0 = glm::normalize(la + (lb - la) * k0), s1 = glm::normalize(la + (lb - la) * k1);
      Color c = static_cast<int>(stripe++) % 2 == 0 ? Color(0.85f, 0.1f, 0.08f, 1) : Color(0.95f, 0.95f, 0.95f, 1);
      Vec3 up(0, 0.05f, 0), drop(0, -0.4f, 0);
      Vec3 i0 = p0 + s0 * (half - 0.3f) + up, i1 = p1 + s1 * (half - 0.3f) + up;
      Vec3 o0 = p0 + s0 * (half + kKerbWidth) + up * 2.0f, o1 = p1 + s1 * (half + kKerbWidth) + up * 2.0f;
      if (side > 0) {
        batch.Quad(slot, i0, o0, o1, i1, c);
        batch.Quad(slot, o0, o0 + drop, o1 + drop, o1, c);
      } else {
        batch.Quad(slot, i0, i1, o1, o0, c);
        batch.Quad(slot, o0, o1, o1 + drop, o0 + drop, c);
      }
    }
  }
}

// Guard rails on the sides where the land falls away from the road, each stretch with a wall
// the cars hit.
void AddRails(Engine& e, SceneryBatch& batch, int slot, const TrackLayout& t, const RoadLine& line,
              const TrackTerrain& land) {
  GameObject* parent = e.CreateObject("Barriers");
  parent->isStatic = true;
  const float half = t.roadWidth * 0.5f;
  int n = 0;
  for (float side : {1.0f, -1.0f}) {
    for (size_t i = 0; i + 1 < line.points.size(); ++i) {
      Vec3 a = line.points[i] + line.left[i] * side * (half + kRailOffset);
      Vec3 b = line.points[i + 1] + line.left[i + 1] * side * (half + kRailOffset);
      Vec3 beyond = line.points[i] + line.left[i] * side * (half + 9.0f);
      // A drop beside the road, or the outside of a tight bend.
      bool drop = land.HeightAt({beyond.x, beyond.z}) < line.points[i].y - 1.2f;
      bool outside = line.bend[i] * side < -1.0f / 45.0f;
      if (!drop && !outside) continue;
      Vec3 along = b - a;
      float length = glm::length(along);
      if (length < 0.2f) continue;
      Vec3 mid = (a + b) * 0.5f;
      float heading = HeadingOf(along);
      Color rail{0.78f, 0.8f, 0.82f, 1};
      Quat turn = glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0)) *
                  glm::angleAxis(-std::atan2(along.y, glm::length(Vec2(along.x, along.z))), Vec3(1, 0, 0));
      glm::mat4 m = glm::translate(glm::mat4(1.0f), mid + Vec3(0, 0.75f, 0)) * glm::mat4_cast(turn) *
                    glm::scale(glm::mat4(1.0f), Vec3(0.12f, 0.35f, length + 0.05f));
      batch.Box(slot, m, rail);
      for (Vec3 post : {a}) batch.Box(slot, post + Vec3(0, 0.25f, 0), Vec3(0.14f, 1.4f, 0.14f), heading, {0.4f, 0.42f, 0.45f, 1});
      GameObject* wall = e.CreateObject("Rail" + std::to_string(n++), parent->transform());
      wall->transform()->localPosition = mid + Vec3(0, 0.6f, 0);
      wall->transform()->localRotation = turn;
      wall->AddComponent<BoxCollider>()->SetSize({0.3f, 1.6f, length + 0.1f});
    }
  }
}

// The start: a gantry over the road, a chequered line and the grid boxes.
void AddStart(Engine& e, SceneryBatch& batch, int slot, int lights, const TrackLayout& t) {
  int first = t.checkpoints.front();
  Vec3 at = t.centerline[first];
  Vec3 dir = t.Direction(first);
  float heading = HeadingOf(dir);
  Vec3 left = LeftOf(dir);
  float half = t.roadWidth * 0.5f;
  const Color dark{0.12f, 0.13f, 0.15f, 1}, white{0.95f, 0.95f, 0.95f, 1};

  GameObject* start = e.CreateObject("StartLine");
  start->isStatic = true;
  start->transform()->localPosition = at;
  start->transform()->SetLocalEulerAngles({0, heading, 0});
  int squares = std::max(4, static_cast<int>(t.roadWidth / 1.0f));
  float size = t.roadWidth / squares;
  // Painted on the road: flat squares just above its surface, no slab with edges.
  auto paint = [&](Vec3 c, Vec3 along, Vec3 across, float length, float width, Color color) {
    Vec3 a = along * (length * 0.5f), b = across * (width * 0.5f);
    batch.Quad(slot, c - a - b, c + a - b, c + a + b, c - a + b, color);  // wound to face up with `across` = LeftOf
  };
  const Vec3 lift(0, 0.012f, 0);
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < squares; ++k) {
      Vec3 c = at + left * (-half + size * (k + 0.5f)) + dir * (size * (row - 0.5f)) + lift;
      paint(c, dir, left, size, size, (row + k) % 2 ? dark : white);
    }
  // Gantry posts beyond the rails, a beam and a banner with a band of lamps.
  float reach = half + kRailOffset + 1.5f;
  for (float side : {-1.0f, 1.0f})
    batch.Box(slot, at + left * side * reach + Vec3(0, 3.6f, 0), Vec3(0.7f, 7.2f, 0.7f), heading, {0.2f, 0.22f, 0.26f, 1});
  batch.Box(slot, at + Vec3(0, 6.8f, 0), Vec3(reach * 2.0f + 0.7f, 1.6f, 0.5f), heading, {0.85f, 0.12f, 0.1f, 1});
  for (int k = 0; k < 10; ++k)
    for (int row = 0; row < 2; ++row)
      batch.Box(slot, at + left * (-reach + (k + 0.5f) * reach / 5.0f) + Vec3(0, 6.45f + row * 0.7f, 0),
                Vec3(reach / 5.0f, 0.35f, 0.52f), heading, (k + row) % 2 ? dark : white);
  for (int k = 0; k < 5; ++k)
    batch.Box(lights, at + left * ((k - 2) * 1.1f) + Vec3(0, 5.75f, 0), Vec3(0.6f, 0.4f, 0.55f), heading,
              {1.0f, 0.25f, 0.15f, 1});
  for (float side : {-1.0f, 1.0f}) {
    GameObject* post = e.CreateObject(side < 0 ? "GantryLeft" : "GantryRight", start->transform());
    post->transform()->localPosition = {side * reach, 3.6f, 0};
    post->AddComponent<BoxCollider>()->SetSize({0.7f, 7.2f, 0.7f});
  }
  // A white box on the road at each grid slot, open towards the start.
  for (const TrackLayout::GridSlot& g : t.grid) {
    Vec3 f(std::sin(glm::radians(g.heading)), 0, std::cos(glm::radians(g.heading)));
    Vec3 l = LeftOf(f);
    Vec3 base = g.position + lift;
    paint(base + f * 2.6f, f, l, 0.25f, 3.0f, white);
    for (float side : {-1.0f, 1.0f}) paint(base + f * 1.4f + l * side * 1.5f, f, l, 2.6f, 0.25f, white);
  }
}

// Advances the caller's state and returns a value from 0 up to but not including 1. The low 8
// bits, the least random in such a generator, are dropped, and the remaining 24 fit a float
// exactly. An extra draw changes every later one.
float Rand(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

void AddScatter(Engine& e, SceneryBatch& batch, int slot, const TrackLayout& t, const TrackTerrain& land) {
  GameObject* parent = e.CreateObject("Props");
  parent->isStatic = true;
  bool snowy = Luma(t.groundColor) > 0.8f;
  int n = 0;
  for (const TrackScatter& s : t.scatter) {
    uint32_t state = s.seed * 747796405u + 1u;
    int placed = 0;
    for (int tries = 0; placed < s.count && tries < s.count * 40; ++tries) {
      Vec2 p(land.boundsMin().x + Rand(state) * (land.boundsMax().x - land.boundsMin().x),
             land.boundsMin().y + Rand(state) * (land.boundsMax().y - land.boundsMin().y));
      float edge = land.NearestRoad(p).edge;
      if (edge < s.nearRoad || edge > s.farRoad) continue;
      float size = s.sizeMin + (s.sizeMax - s.sizeMin) * Rand(state);
      Vec3 base(p.x, land.HeightAt(p) - 0.2f, p.y);
      ++placed;
      GameObject* go = e.CreateObject("Prop" + std::to_string(n++), parent->transform());
      go->transform()->localPosition = base;
      if (s.kind == TrackScatter::Kind::Pine) {
        Color needles = Mix({0.1f, 0.3f, 0.17f, 1}, {0.16f, 0.38f, 0.2f, 1}, Rand(state));
        batch.Column(slot, base, size * 0.05f, size * 0.35f, 6, {0.36f, 0.24f, 0.15f, 1});
        for (int tier = 0; tier < 3; ++tier) {
          float y = size * (0.22f + tier * 0.22f), r = size * (0.34f - tier * 0.08f);
          batch.Column(slot, base + Vec3(0, y, 0), r, size * 0.4f, 7, needles, 0.0f);
          if (snowy) batch.Column(slot, base + Vec3(0, y + size * 0.27f, 0), r * 0.33f, size * 0.131f, 7, {0.95f, 0.97f, 1, 1}, 0.0f);
        }
        auto* trunk = go->AddComponent<BoxCollider>();
        trunk->SetSize({size * 0.12f, size * 0.6f, size * 0.12f});
        trunk->SetCenter({0, size * 0.3f, 0});
      } else {
        Color stone = Mix(t.terrain.rock, {0.6f, 0.58f, 0.55f, 1}, Rand(state));
        batch.Stone(slot, base, {size, size * (0.5f + 0.4f * Rand(state)), size * (0.7f + 0.5f * Rand(state))},
                    state, stone);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(Vec3(size * 0.7f, size * 0.5f, size * 0.7f));
        box->SetCenter({0, size * 0.25f, 0});
      }
    }
  }
  for (const TrackProp& p : t.props) {
    Vec3 base(p.at.x, land.HeightAt({p.at.x, p.at.z}), p.at.z);
    batch.Box(slot, base + Vec3(0, p.size.y * 0.5f, 0), p.size, 0.0f, p.color);
    GameObject* go = e.CreateObject("Prop" + std::to_string(n++), parent->transform());
    go->transform()->localPosition = base + Vec3(0, p.size.y * 0.5f, 0);
    go->AddComponent<BoxCollider>()->SetSize(p.size);
  }
}

}  // namespace

std::vector<int> TrackScenery::KerbSides(const TrackLayout& t) {
  RoadLine line = LineOf(t);
  size_t legs = line.points.size() > 0 ? line.points.size() - 1 : 0;
  const float sharp = 1.0f / 70.0f;  // a kerb starts where a bend is tighter than a 70 m radius
  const float easing = sharp * 0.6f;  // and runs on until the bend has opened out
  std::vector<int> sides(legs, 0);
  int current = 0;
  for (size_t i = 0; i < legs; ++i) {
    float bend = 0.5f * (line.bend[i] + line.bend[i + 1]);
    int inside = bend > 0.0f ? 1 : -1;
    if (std::abs(bend) >= sharp) current = inside;
    else if (current != inside || std::abs(bend) < easing) current = 0;
    sides[i] = current;
  }
  // A short break between two kerbs on the same side (a bend tightening twice) is kerbed too.
  const float bridge = 12.0f;  // metres
  for (size_t i = 0; i < legs;) {
    if (sides[i] != 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < legs && sides[end] == 0) ++end;
    float length = line.along[std::min(end, legs)] - line.along[i];
    if (i > 0 && end < legs && sides[i - 1] == sides[end] && length < bridge)
      for (size_t k = i; k < end; ++k) sides[k] = sides[end];
    i = end;
  }
  return sides;
}


void TrackScenery::Build(Engine& e, const TrackLayout& t) {
  RaceLayers::Install(e);

  GameObject* light = e.CreateObject("Directional Light");
  light->AddComponent<Light>();
  light->transform()->SetLocalEulerAngles({50, -30, 0});
  auto* sky = e.CreateObject("Sky")->AddComponent<SkyAndFog>();
  sky->zenith = t.sky.zenith;
  sky->horizon = t.sky.horizon;
  sky->ground = t.groundColor;
  sky->clouds = t.sky.clouds;
  sky->fogColor = t.sky.fogColor;
  sky->fogStart = t.sky.fogStart;
  sky->fogEnd = t.sky.fogEnd;

  // Keeps a reference to the layout and is needed only while building; afterwards the meshes and
  // colliders hold the result.
  TrackTerrain land(t);
  RoadLine line = LineOf(t);
  BuildLand(e, t, land);
  BuildRoad(e, t, line);

  SceneryBatch batch;
  // AddMaterial returns the slot number that the helpers pass with each shape, which is how lamps,
  // markings and solid scenery keep separate materials.
  int solid = batch.AddMaterial(std::make_shared<Material>("Scenery", Color(1, 1, 1, 1)));
  auto lamp = std::make_shared<Material>("Lamps", Color(1, 1, 1, 1));
  lamp->emissive = true;
  int lamps = batch.AddMaterial(lamp, false);
  int flat = batch.AddMaterial(std::make_shared<Material>("Markings", Color(1, 1, 1, 1)), false);
  AddKerbs(batch, flat, t, line);
  AddStart(e, batch, solid, lamps, t);
  AddRails(e, batch, solid, t, line, land);
  AddScatter(e, batch, solid, t, land);
  // Must follow all the Add calls, since it turns the shapes collected so far into objects.
  batch.Build(e, e.CreateObject("Scenery")->transform(), "Scenery");
}

std::vector<GameObject*> TrackScenery::Checkpoints(Engine& e, const TrackLayout& t) {
  std::vector<GameObject*> out;
  auto gateColor = std::make_shared<Material>("Gate", Color(0.95f, 0.62f, 0.1f, 1));
  GameObject* parent = e.CreateObject("CheckPoints");
  parent->isStatic = true;
  for (int id = 0; id < static_cast<int>(t.checkpoints.size()); ++id) {
    int at = t.checkpoints[id];
    GameObject* cp = e.CreateObject("CheckPoint" + std::to_string(id), parent->transform());
    cp->layer = RaceLayers::kCheckpoints;
    cp->transform()->localPosition = t.centerline[at] + Vec3(0, kGateHeight * 0.5f, 0);
    cp->transform()->SetLocalEulerAngles({0, HeadingOf(t.Direction(at)), 0});
    auto* volume = cp->AddComponent<BoxCollider>();
    volume->SetSize({t.roadWidth + 8.0f, kGateHeight, kGateDepth});
    volume->SetTrigger(true);
    // The start's gantry marks the first gate.
    if (id == 0) {
      out.push_back(cp);
      continue;
    }
    float half = t.roadWidth * 0.5f + 1.0f;
    for (float side : {-1.0f, 1.0f}) {
      GameObject* post = Shape(e, side < 0 ? "PostLeft" : "PostRight", cp->transform(),
                               Mesh::Primitive(Mesh::Kind::Box), gateColor);
      post->transform()->localPosition = {side * half, 0, 0};
      post->transform()->localScale = {0.4f, kGateHeight, 0.4f};
    }
    GameObject* bar = Shape(e, "Banner", cp->transform(), Mesh::Primitive(Mesh::Kind::Box), gateColor);
    bar->transform()->localPosition = {0, kGateHeight * 0.5f, 0};
    bar->transform()->localScale = {half * 2.0f + 0.4f, 0.6f, 0.3f};
    out.push_back(cp);
  }
  return out;
}

WaypointsContainer* TrackScenery::Waypoints(Engine& e, const TrackLayout& t) {
  GameObject* go = e.CreateObject("AIWaypoints");
  auto* container = go->AddComponent<WaypointsContainer>();
  int n = static_cast<int>(t.waypoints.size());
  for (int i = 0; i < n; ++i) {
    // Each waypoint faces along its incoming leg, so the driver's look-ahead measures how
    // sharply the next leg turns.
    Vec3 from = t.waypoints[(i + n - 1) % n];
    // The first waypoint's leg comes from the last one; adding n before the remainder keeps the
    // index from going negative, so with five waypoints 0 looks back to 4.
    Vec3 in = t.waypoints[i] - from;
    GameObject* p = e.CreateObject("Waypoint" + std::to_string(i), go->transform());
    p->transform()->localPosition = t.waypoints[i];
    // A lone waypoint, or two at one spot, gives no direction, so the default rotation stays.
    if (glm::length(in) > 1e-4f) p->transform()->SetLocalEulerAngles({0, HeadingOf(in), 0});
    container->waypoints.emplace_back(p->transform());
  }
  return container;
}

GameObject* TrackScenery::EndCamera(Engine& e, const TrackLayout& t) {
  GameObject* go = e.CreateObject("EndRaceCamera");
  go->AddComponent<Camera>();
  go->transform()->localPosition = t.endCameraAt;
  // Aimed after it is placed, because the direction depends on where the camera stands.
  go->transform()->LookAt(t.endCameraLookAt);
  go->SetActive(false);
  return go;
}

}  // namespace pl
