#include "content/maps/MapWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "car/GroundDust.h"
#include "content/maps/MapData.h"
#include "content/maps/MapShapes.h"
#include "content/models/SceneryBatch.h"
#include "content/models/WorldTextures.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/graphics/SkyAndFog.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PlaneCollider.h"

namespace pl {
namespace {

constexpr float kRoadTile = 12.0f;  // metres of road per repeat of its texture
constexpr float kPiece = 4.0f;      // roads and pavements are cut into pieces this long
constexpr float kKerb = 0.14f;      // pavement height

// Alpha is kept and nothing is clamped, so a factor above 1 can lift a bright channel past 1.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A linear congruential generator that relies on unsigned wrap-around. The low 8 bits, the least
// random ones, are dropped; the remaining 24 fit a float exactly, so the result is at least 0 and
// stays below 1.
float Rand(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

// The road's line cut into short pieces (closed roads end on their first point).
std::vector<Vec2> Pieces(const MapRoad& road) {
  // The road needs at least one point, as front() is taken without a check.
  std::vector<Vec2> line = road.points;
  if (road.closed) line.push_back(road.points.front());
  std::vector<Vec2> out{line.front()};
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    float length = glm::distance(line[i], line[i + 1]);
    // Rounding up keeps pieces at 4 m or less: a 10 m stretch gives 3 pieces of 3.33 m. The
    // minimum of 1 covers two equal points, where n would be 0 and the division below would fail.
    int n = std::max(1, static_cast<int>(std::ceil(length / kPiece)));
    for (int k = 1; k <= n; ++k) out.push_back(line[i] + (line[i + 1] - line[i]) * (static_cast<float>(k) / n));
  }
  return out;
}

// The unit normal at a point, taken from the direction between its two neighbours, so that a
// corner gets the average of both stretches and the strips on either side of it meet.
Vec2 LeftAt(const std::vector<Vec2>& line, size_t i, bool closed) {
  size_t n = line.size();
  // A closed line repeats its first point at the end, so the neighbours skip the copy: points 0
  // and n - 1 both use n - 2 and 1, get the same normal, and the ring joins without a gap. An open
  // end uses itself as the missing neighbour.
  Vec2 prev = line[i == 0 ? (closed ? n - 2 : 0) : i - 1];
  Vec2 next = line[i + 1 < n ? i + 1 : (closed ? 1 : n - 1)];
  Vec2 d = next - prev;
  // Coinciding neighbours have no direction, and normalizing them would give NaN. The fallback is
  // the normal of a road running towards +z.
  if (glm::length(d) < 1e-6f) return {-1, 0};
  d = glm::normalize(d);
  return {-d.y, d.x};
}

// The road surfaces with their texture in one mesh; each later road a little higher, so crossings
// never flicker.
void RoadSurfaces(Engine& e, Transform* parent, const MapData& map, const std::shared_ptr<Material>& material) {
  auto mesh = std::make_shared<Mesh>();
  mesh->kind = Mesh::Kind::Triangles;
  for (size_t index = 0; index < map.roads.size(); ++index) {
    const MapRoad& road = map.roads[index];
    std::vector<Vec2> line = Pieces(road);
    // The first road lies 2 cm over the ground, the next at 2.4 cm, and so on. With the 14 cm
    // kerb, the 31st road would reach pavement height.
    float y = 0.02f + 0.004f * static_cast<float>(index), half = road.width * 0.5f;
    uint32_t first = static_cast<uint32_t>(mesh->vertices.size());
    float along = 0.0f;
    for (size_t i = 0; i < line.size(); ++i) {
      // Texture position follows the metres travelled, not the piece count, so markings keep their
      // length: 36 m of road is three repeats whatever the pieces measure.
      if (i > 0) along += glm::distance(line[i], line[i - 1]);
      Vec2 l = LeftAt(line, i, road.closed);
      Vec2 a = line[i] + l * half, b = line[i] - l * half;
      mesh->vertices.push_back({a.x, y, a.y});
      mesh->vertices.push_back({b.x, y, b.y});
      mesh->uvs.push_back({0, along / kRoadTile});
      mesh->uvs.push_back({1, along / kRoadTile});
    }
    for (uint32_t i = 0; i + 1 < line.size(); ++i) {
      // Each cross-section has a left and a right vertex, so with first = 0, piece 1 joins 2 and 3
      // to 4 and 5. Adding first is needed because the roads share one mesh. The order makes the
      // faces point up.
      uint32_t l0 = first + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
      mesh->indices.insert(mesh->indices.end(), {l0, l1, r1, l0, r1, r0});
    }
  }
  GameObject* go = e.CreateObject("RoadMesh", parent);
  auto* renderer = go->AddComponent<MeshRenderer>();
  renderer->mesh = mesh;
  renderer->sharedMaterials = {material};
  renderer->castShadows = false;
}

// Kerbed pavements along both sides, broken where another road crosses; one collider for all.
void Pavements(SceneryBatch& batch, int slot, const MapData& map, std::vector<Vec3>& top, std::vector<uint32_t>& indices) {
  const Color stone{0.66f, 0.65f, 0.63f, 1}, kerb{0.8f, 0.79f, 0.76f, 1};
  for (size_t k = 0; k < map.roads.size(); ++k) {
    const MapRoad& road = map.roads[k];
    std::vector<Vec2> line = Pieces(road);
    float half = road.width * 0.5f;
    for (float side : {1.0f, -1.0f})
      for (size_t i = 0; i + 1 < line.size(); ++i) {
        Vec2 l0 = LeftAt(line, i, road.closed) * side, l1 = LeftAt(line, i + 1, road.closed) * side;
        // The middle of the pavement piece: the averaged normal times half the road plus half the
        // pavement. A 14 m road with 3 m pavements puts it 8.5 m from the centre line.
        Vec2 mid = (line[i] + line[i + 1]) * 0.5f + (l0 + l1) * 0.25f * (half * 2.0f + map.pavement);
        // Drops a piece that would reach into another road, with half a metre to spare: for a 3 m
        // pavement, when its middle is under 2 m from that road's edge. On the road the distance
        // is negative, so that case is dropped too.
        if (map.DistanceToOtherRoads(mid, k) < map.pavement * 0.5f + 0.5f) continue;
        Vec2 i0 = line[i] + l0 * half, i1 = line[i + 1] + l1 * half;
        Vec2 o0 = line[i] + l0 * (half + map.pavement), o1 = line[i + 1] + l1 * (half + map.pavement);
        auto up = [](Vec2 p) { return Vec3(p.x, kKerb, p.y); };
        auto down = [](Vec2 p) { return Vec3(p.x, 0.0f, p.y); };
        Color c = (i % 2) ? stone : Shade(stone, 0.96f);
        // The right side mirrors the left, which would turn the quads over; the corner order is
        // reversed there so the tops still face up and the kerbs face the road.
        if (side > 0) {
          batch.Quad(slot, up(i0), up(o0), up(o1), up(i1), c);
          batch.Quad(slot, down(i0), up(i0), up(i1), down(i1), kerb);
        } else {
          batch.Quad(slot, up(i0), up(i1), up(o1), up(o0), c);
          batch.Quad(slot, down(i1), up(i1), up(i0), down(i0), kerb);
        }
        // The lists carry on across sides and roads, so indices start from the vertices already
        // there. The collider gets the tops; the kerb faces are just drawn.
        uint32_t base = static_cast<uint32_t>(top.size());
        top.insert(top.end(), {up(i0), up(o0), up(o1), up(i1)});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
  }
}

// Adds the look of a car to the batch, with no collider; Build makes that separately. The parts
// are placed in the car's own frame, with the front towards +z.
void ParkedCar(SceneryBatch& batch, int body, int glass, Vec2 at, float heading, uint32_t seed) {
  static const Color kPaints[] = {{0.75f, 0.1f, 0.1f, 1}, {0.15f, 0.3f, 0.65f, 1}, {0.9f, 0.9f, 0.88f, 1},
                                  {0.12f, 0.12f, 0.13f, 1}, {0.85f, 0.65f, 0.15f, 1}, {0.45f, 0.47f, 0.5f, 1},
                                  {0.2f, 0.45f, 0.3f, 1}};
  uint32_t state = seed;
  // The factor 7 must match the number of paints: a draw of 0.5 picks entry 3, the near-black one.
  // The order of the draws matters too, as an extra one before this would change the looks of the
  // parked cars.
  Color paint = kPaints[static_cast<int>(Rand(state) * 7) % 7];
  float length = 4.0f + Rand(state) * 0.8f, width = 1.8f;
  bool tall = Rand(state) > 0.7f;
  glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(at.x, 0, at.y)) *
                glm::rotate(glm::mat4(1.0f), glm::radians(heading), Vec3(0, 1, 0));
  auto box = [&](int slot, Vec3 c, Vec3 size, Color col) {
    // Read from the right: the unit box is scaled, moved to its place in the car, then turned and
    // moved with the car. Scaling any later would stretch the offsets as well.
    batch.Box(slot, m * glm::translate(glm::mat4(1.0f), c) * glm::scale(glm::mat4(1.0f), size), col);
  };
  box(body, {0, 0.62f, 0}, {width, 0.62f, length}, paint);
  // The cabin starts at 0.93 m, exactly the top of the body (0.62 + 0.31). The roof plate reaches
  // 1 cm down into the glass, so no slit shows.
  float cabin = tall ? 0.85f : 0.6f;
  box(glass, {0, 0.93f + cabin * 0.5f, -0.15f}, {width - 0.12f, cabin, length * 0.52f}, {0.2f, 0.26f, 0.32f, 1});
  box(body, {0, 0.95f + cabin, -0.15f}, {width - 0.2f, 0.06f, length * 0.48f}, paint);
  for (float x : {-1.0f, 1.0f})
    for (float z : {-1.0f, 1.0f})
      box(body, {x * (width * 0.5f - 0.12f), 0.34f, z * length * 0.32f}, {0.28f, 0.66f, 0.66f}, {0.08f, 0.08f, 0.09f, 1});
  // Pale lamps at +z and red ones at -z show which way the heading points.
  box(body, {0.6f, 0.72f, length * 0.5f}, {0.35f, 0.14f, 0.04f}, {1, 0.95f, 0.8f, 1});
  box(body, {-0.6f, 0.72f, length * 0.5f}, {0.35f, 0.14f, 0.04f}, {1, 0.95f, 0.8f, 1});
  box(body, {0.6f, 0.75f, -length * 0.5f}, {0.35f, 0.12f, 0.04f}, {0.7f, 0.05f, 0.05f, 1});
  box(body, {-0.6f, 0.75f, -length * 0.5f}, {0.35f, 0.12f, 0.04f}, {0.7f, 0.05f, 0.05f, 1});
}

// Material indices handed out by the batch. Two of them may be equal, as glass and solid are in
// Build.
struct Slots {
  int solid, facade, glass, glow;
};

// Draws the prop into the batch at world coordinates and creates a root object at the same place
// to carry its collider. The index names the object and seeds its random details, so putting a
// prop earlier in the list changes the details of those after it.
void Prop(Engine& e, SceneryBatch& batch, const Slots& s, Transform* parent, const MapProp& p, int index) {
  std::string name = "Prop" + std::to_string(index);
  GameObject* root = e.CreateObject(name, parent);
  Vec3 base(p.at.x, 0.0f, p.at.y);
  root->transform()->localPosition = base;
  root->transform()->SetLocalEulerAngles({0, p.heading, 0});
  // The prop's size, not a coordinate: z.x is the width, z.y the height and z.z the depth.
  const Vec3 z = p.size;
  uint32_t seed = static_cast<uint32_t>(index) * 2654435761u + 17u;
  switch (p.kind) {
    case MapProp::Kind::Building: {
      // Blocks line up with the street grid.
      float heading = std::round(p.heading / 90.0f) * 90.0f;
      // Overrides the heading set above with the rounded one, so the collider turns with the drawn
      // boxes: 50 degrees becomes 90, 44 becomes 0.
      root->transform()->SetLocalEulerAngles({0, heading, 0});
      MapShapes::Block(root, z, {0, z.y * 0.5f, 0});
      Color wall = p.color;
      // A height of exactly 14 m still counts as a house.
      if (z.y > 14.0f) {
        // Shops at street level, offices or flats above, a parapet and plant on the roof.
        batch.Box(s.solid, base + Vec3(0, 2.0f, 0), {z.x + 0.3f, 4.0f, z.z + 0.3f}, heading, Shade(wall, 0.55f));
        // The upper floors fill what the 4 m shop storey leaves: for a 20 m building, a 16 m box
        // centred at 12 m.
        batch.Box(s.facade, base + Vec3(0, 4.0f + (z.y - 4.0f) * 0.5f, 0), {z.x, z.y - 4.0f, z.z}, heading, wall,
                  {4.0f, 3.5f});
        batch.Box(s.solid, base + Vec3(0, z.y + 0.4f, 0), {z.x + 0.4f, 0.8f, z.z + 0.4f}, heading, Shade(wall, 0.8f));
        batch.Box(s.solid, base + Vec3(0, z.y + 0.9f, 0), {z.x - 1.0f, 0.2f, z.z - 1.0f}, heading, {0.35f, 0.36f, 0.38f, 1});
        batch.Box(s.solid, base + Vec3(z.x * 0.15f, z.y + 1.8f, -z.z * 0.1f), {z.x * 0.3f, 2.0f, z.z * 0.25f}, heading,
                  {0.62f, 0.63f, 0.65f, 1});
        // Two lit boxes make the shop windows, one showing at front and back, the other at the
        // sides. Each sticks out 2.5 cm past the storey (0.35 against 0.3, halved), which keeps it
        // from flickering against the wall.
        batch.Box(s.glow, base + Vec3(0, 2.2f, 0), {z.x * 0.85f, 2.2f, z.z + 0.35f}, heading, {0.95f, 0.8f, 0.55f, 1});
        batch.Box(s.glow, base + Vec3(0, 2.2f, 0), {z.x + 0.35f, 2.2f, z.z * 0.85f}, heading, {0.95f, 0.8f, 0.55f, 1});
      } else {
        // A house: walls with windows, a pitched roof and a door.
        batch.Box(s.facade, base + Vec3(0, z.y * 0.5f, 0), z, heading, wall, {4.0f, 3.5f});
        // The roof rises by 35% of the shorter side, so a house of 8 by 10 m gets 2.8 m.
        batch.GableRoof(s.solid, base + Vec3(0, z.y, 0), {z.x, z.z}, std::min(z.x, z.z) * 0.35f, heading,
                        Rand(seed) > 0.5f ? Color{0.55f, 0.22f, 0.16f, 1} : Color{0.3f, 0.32f, 0.36f, 1});
      }
      break;
    }
    case MapProp::Kind::Tree: {
      // The trunk goes up to half the height and the crown is placed at 35%, so the two overlap
      // and leave no gap.
      batch.Column(s.solid, base, 0.3f, z.y * 0.5f, 6, {0.36f, 0.25f, 0.16f, 1});
      batch.Stone(s.solid, base + Vec3(0, z.y * 0.35f, 0), {z.x, z.y * 0.75f, z.z}, seed, p.color);
      // The collider matches the trunk's 0.6 m thickness, not the crown, so cars can pass under
      // the branches.
      MapShapes::Block(root, {0.6f, z.y, 0.6f}, {0, z.y * 0.5f, 0});
      break;
    }
    case MapProp::Kind::Rock: {
      batch.Stone(s.solid, base, z, seed, p.color);
      // Smaller than the drawn rock, whose corners are not filled like a box's. Its centre is half
      // of the 0.7 height, so it stands on the ground.
      MapShapes::Block(root, {z.x * 0.8f, z.y * 0.7f, z.z * 0.8f}, {0, z.y * 0.35f, 0});
      break;
    }
    case MapProp::Kind::Cactus: {
      float r = z.x * 0.5f;
      batch.Column(s.solid, base, r, z.y, 8, p.color, 0.85f);
      for (float side : {-1.0f, 1.0f}) {
        // The arms leave the trunk at different heights: on a 5 m cactus at 2 m on one side and
        // 2.75 m on the other.
        float h = z.y * (side < 0 ? 0.4f : 0.55f);
        glm::mat4 m = glm::translate(glm::mat4(1.0f), base) *
                      glm::rotate(glm::mat4(1.0f), glm::radians(p.heading), Vec3(0, 1, 0));
        // The upright part of the arm is given to the batch as a world position, so the heading
        // has to be worked into the elbow first.
        Vec3 elbow = Vec3(m * Vec4(side * r * 2.2f, h, 0, 1));
        batch.Box(s.solid, m * glm::translate(glm::mat4(1.0f), {side * r * 1.4f, h, 0}) *
                               glm::scale(glm::mat4(1.0f), {r * 1.8f, r * 1.1f, r * 1.1f}),
                  Shade(p.color, 0.95f));
        batch.Column(s.solid, elbow - Vec3(0, r * 0.4f, 0), r * 0.7f, z.y * 0.3f, 7, p.color, 0.8f);
      }
      // Covers the trunk's width; the arms reach beyond it and do not stop a car.
      MapShapes::Block(root, {z.x, z.y, z.x}, {0, z.y * 0.5f, 0});
      break;
    }
    case MapProp::Kind::Mesa: {
      // Layers of rock, each a little narrower, in bands of colour.
      float y = 0.0f;
      for (int layer = 0; layer < 4; ++layer) {
        // The shares 0.4 and three times 0.2 add up to the full height, so a change in the number
        // of layers needs new shares. The widths go down through 1, 0.92, 0.84 and 0.76.
        float h = z.y * (layer == 0 ? 0.4f : 0.2f);
        float k = 1.0f - 0.08f * layer;
        batch.Column(s.solid, base + Vec3(0, y, 0), std::max(z.x, z.z) * 0.5f * k, h, 9,
                     Shade(p.color, layer % 2 ? 0.9f : 1.0f), 0.94f);
        y += h;
      }
      MapShapes::Block(root, {z.x * 0.8f, z.y, z.z * 0.8f}, {0, z.y * 0.5f, 0});
      break;
    }
    case MapProp::Kind::Lamp: {
      // A pole with an arm over the road side it stands on.
      batch.Column(s.solid, base, 0.14f, z.y, 6, {0.3f, 0.32f, 0.35f, 1}, 0.7f);
      // The arm's direction comes from the sign of x and not from the heading: a lamp at negative
      // x reaches towards +x, others towards -x.
      glm::mat4 m = glm::translate(glm::mat4(1.0f), base) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(p.at.x < 0 ? 90.0f : -90.0f), Vec3(0, 1, 0));
      batch.Box(s.solid, m * glm::translate(glm::mat4(1.0f), {0, z.y, 0.9f}) * glm::scale(glm::mat4(1.0f), {0.12f, 0.12f, 1.8f}),
                {0.3f, 0.32f, 0.35f, 1});
      batch.Box(s.glow, m * glm::translate(glm::mat4(1.0f), {0, z.y - 0.12f, 1.7f}) * glm::scale(glm::mat4(1.0f), {0.4f, 0.14f, 0.7f}),
                {1.0f, 0.92f, 0.7f, 1});
      MapShapes::Block(root, {0.3f, z.y, 0.3f}, {0, z.y * 0.5f, 0});
      break;
    }
    case MapProp::Kind::Dune: {
      // A low mound of sand, steeper on its lee side, that the cars drive over.
      auto mesh = std::make_shared<Mesh>();
      mesh->kind = Mesh::Kind::Triangles;
      const int rings = 5, sides = 12;
      // Vertex 0 is the top; side k of a ring follows at 1 + (ring - 1) * 12 + k, which the index
      // loops below depend on. With 5 rings that makes 61 vertices.
      mesh->vertices.push_back({0, z.y, 0});
      for (int ring = 1; ring <= rings; ++ring)
        for (int k = 0; k < sides; ++k) {
          float a = 6.2831853f * k / sides, t = static_cast<float>(ring) / rings;
          // The half towards +z is drawn in to 75% of its length, so the same height falls off
          // faster there.
          float lee = std::cos(a) > 0 ? 0.75f : 1.0f;
          // A quarter cosine from top to rim, varied by up to 10% either way so that the mound is
          // not perfectly smooth.
          float h = z.y * (std::cos(t * 1.5707963f) * (0.9f + 0.2f * Rand(seed)));
          // The rim is sunk 5 cm into the ground so that no gap opens along the edge.
          if (ring == rings) h = -0.05f;
          mesh->vertices.push_back({std::sin(a) * z.x * 0.5f * t, h, std::cos(a) * z.z * 0.5f * t * lee});
        }
      // The top joins the first ring as a fan. The modulo links the last side back to the first.
      for (int k = 0; k < sides; ++k)
        mesh->indices.insert(mesh->indices.end(), {0u, 1u + k, 1u + (k + 1) % sides});
      for (int ring = 1; ring < rings; ++ring)
        for (int k = 0; k < sides; ++k) {
          uint32_t a = 1 + (ring - 1) * sides + k, b = 1 + (ring - 1) * sides + (k + 1) % sides;
          uint32_t c = a + sides, d = b + sides;
          mesh->indices.insert(mesh->indices.end(), {a, c, d, a, d, b});
        }
      glm::mat4 m = glm::translate(glm::mat4(1.0f), base) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(p.heading), Vec3(0, 1, 0));
      for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        Vec3 a = Vec3(m * Vec4(mesh->vertices[mesh->indices[i]], 1));
        Vec3 b = Vec3(m * Vec4(mesh->vertices[mesh->indices[i + 1]], 1));
        Vec3 c = Vec3(m * Vec4(mesh->vertices[mesh->indices[i + 2]], 1));
        // Faces wind either way round the mound; turn each upwards.
        if (glm::cross(b - a, c - a).y < 0.0f) std::swap(b, c);
        batch.Triangle(s.solid, a, b, c, Shade(p.color, 0.97f + 0.06f * Rand(seed)));
      }
      // The collider's vertices are turned by the heading below, so the root must not be turned as
      // well, or the shape would rotate twice and part from the drawn mound.
      root->transform()->SetLocalEulerAngles({0, 0, 0});
      auto* shape = root->AddComponent<MeshCollider>();
      std::vector<Vec3> local;
      for (Vec3 v : mesh->vertices) local.push_back(Vec3(glm::rotate(glm::mat4(1.0f), glm::radians(p.heading), Vec3(0, 1, 0)) * Vec4(v, 1)));
      shape->SetTriangles(local, mesh->indices);
      break;
    }
  }
}

}  // namespace

void MapWorld::Build(Engine& e, const MapData& map) {
  auto groundMaterial = std::make_shared<Material>("Ground", map.groundColor);
  groundMaterial->mainTexture = WorldTextures::Grain(0.15f);
  groundMaterial->smoothness = 0.05f;
  GameObject* ground = e.CreateObject("Ground");
  ground->isStatic = true;
  {
    // The ground as a grid of pieces so the far ones are culled, textured every 8 m.
    const int pieces = 3;
    float size = map.groundSize / pieces, half = map.groundSize * 0.5f;
    for (int j = 0; j < pieces; ++j)
      for (int i = 0; i < pieces; ++i) {
        auto mesh = std::make_shared<Mesh>();
        mesh->kind = Mesh::Kind::Triangles;
        float x0 = -half + i * size, z0 = -half + j * size;
        for (Vec2 c : {Vec2(x0, z0), Vec2(x0 + size, z0), Vec2(x0 + size, z0 + size), Vec2(x0, z0 + size)}) {
          mesh->vertices.push_back({c.x, 0, c.y});
          mesh->uvs.push_back(c / 8.0f);
        }
        mesh->indices = {0, 2, 1, 0, 3, 2};
        GameObject* piece = e.CreateObject("GroundPiece" + std::to_string(j * pieces + i), ground->transform());
        auto* r = piece->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterials = {groundMaterial};
        r->castShadows = false;
      }
  }
  ground->AddComponent<PlaneCollider>();

  if (map.dust) {
    auto* dust = ground->AddComponent<GroundDust>();
    dust->color = Shade(map.groundColor, 1.05f);
    auto roads = std::make_shared<MapData>(map);
    dust->offRoad = [roads](Vec3 p) { return roads->DistanceToRoad({p.x, p.z}) > 0.5f; };
  }
  auto* sky = e.CreateObject("Sky")->AddComponent<SkyAndFog>();
  sky->zenith = Shade(map.skyColor, 0.75f);
  sky->horizon = {map.skyColor.r * 0.4f + 0.55f, map.skyColor.g * 0.4f + 0.55f, map.skyColor.b * 0.4f + 0.58f, 1};
  sky->ground = map.groundColor;
  sky->clouds = map.clouds;
  sky->fogColor = map.fogColor;
  sky->fogStart = map.fogStart;
  sky->fogEnd = map.fogEnd;

  SceneryBatch batch(300.0f);
  Slots slots;
  slots.solid = batch.AddMaterial(std::make_shared<Material>("Scenery", Color(1, 1, 1, 1)));
  auto facade = std::make_shared<Material>("Facades", Color(1, 1, 1, 1));
  facade->mainTexture = WorldTextures::Facade({1, 1, 1, 1}, false);
  slots.facade = batch.AddMaterial(facade);
  slots.glass = slots.solid;
  auto glow = std::make_shared<Material>("Lights", Color(1, 1, 1, 1));
  glow->emissive = true;
  slots.glow = batch.AddMaterial(glow, false);
  int flat = slots.solid;

  // A low wall round the ground's edge keeps the cars on it.
  GameObject* boundary = e.CreateObject("Boundary");
  boundary->isStatic = true;
  float half = map.groundSize * 0.5f;
  for (int side = 0; side < 4; ++side) {
    bool alongX = side < 2;
    float offset = side % 2 == 0 ? half : -half;
    Vec3 at = alongX ? Vec3(0, 1.0f, offset) : Vec3(offset, 1.0f, 0);
    Vec3 size = alongX ? Vec3(map.groundSize, 2.0f, 1.5f) : Vec3(1.5f, 2.0f, map.groundSize);
    GameObject* wall = e.CreateObject("Wall" + std::to_string(side), boundary->transform());
    wall->transform()->localPosition = at;
    MapShapes::Block(wall, size);
    batch.Box(slots.solid, at, size, 0.0f, {0.55f, 0.56f, 0.6f, 1});
  }

  GameObject* roads = e.CreateObject("Roads");
  roads->isStatic = true;
  auto roadMaterial = std::make_shared<Material>("Road", Color(1, 1, 1, 1));
  roadMaterial->mainTexture = WorldTextures::Road(map.roadColor);
  roadMaterial->smoothness = 0.15f;
  RoadSurfaces(e, roads->transform(), map, roadMaterial);
  if (map.pavement > 0.0f) {
    std::vector<Vec3> top;
    std::vector<uint32_t> indices;
    Pavements(batch, flat, map, top, indices);
    if (!top.empty()) e.CreateObject("Pavements", roads->transform())->AddComponent<MeshCollider>()->SetTriangles(top, indices);
  }

  GameObject* scenery = e.CreateObject("Scenery");
  scenery->isStatic = true;
  int index = 0;
  for (const MapProp& p : map.props) Prop(e, batch, slots, scenery->transform(), p, index++);
  for (const MapProp& p : map.ScatteredProps()) Prop(e, batch, slots, scenery->transform(), p, index++);
  uint32_t seed = map.parking.seed;
  for (const auto& [at, heading] : map.ParkedCars()) {
    ParkedCar(batch, slots.solid, slots.glass, at, heading, seed = seed * 747796405u + 2891336453u);
    GameObject* car = e.CreateObject("ParkedCar" + std::to_string(index++), scenery->transform());
    car->transform()->localPosition = {at.x, 0.75f, at.y};
    car->transform()->SetLocalEulerAngles({0, heading, 0});
    MapShapes::Block(car, {1.8f, 1.5f, 4.4f});
  }
  batch.Build(e, scenery->transform(), "Batch");

  GameObject* sun = e.CreateObject("Directional Light");
  sun->AddComponent<Light>();
  sun->transform()->SetLocalEulerAngles({50, -30, 0});
}

}  // namespace pl
