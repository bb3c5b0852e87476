#include "platform/render/internal/Geometry.h"

#include <algorithm>
#include <cmath>

namespace pl::render {
namespace {

constexpr float kPi = 3.14159265f;

void Bounds(Geometry& g) {
  // Without vertices the bounds stay at zero. Otherwise they start from a real vertex, so a mesh
  // far from the origin does not stretch its box to include it.
  if (g.vertices.empty()) return;
  g.boundsMin = g.boundsMax = g.vertices.front().position;
  for (const auto& v : g.vertices) {
    g.boundsMin = glm::min(g.boundsMin, v.position);
    g.boundsMax = glm::max(g.boundsMax, v.position);
  }
}

uint32_t Add(Geometry& g, Vec3 p, Vec3 n, Vec2 uv) {
  g.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(g.vertices.size() - 1);
}

void Tri(Geometry& g, uint32_t a, uint32_t b, uint32_t c) { g.indices.insert(g.indices.end(), {a, b, c}); }

void Box(Geometry& g) {
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes across the face, chosen so (u, v, n) is right-handed and the face winds outwards.
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), n);
    Vec3 v = glm::cross(n, u);
    Vec3 c = n * 0.5f;
    // Faces share no corners, since each needs its own normal and texture coordinates: 6 x 4 = 24
    // vertices.
    uint32_t i0 = Add(g, c - u * 0.5f - v * 0.5f, n, {0, 0});
    uint32_t i1 = Add(g, c + u * 0.5f - v * 0.5f, n, {1, 0});
    uint32_t i2 = Add(g, c + u * 0.5f + v * 0.5f, n, {1, 1});
    uint32_t i3 = Add(g, c - u * 0.5f + v * 0.5f, n, {0, 1});
    Tri(g, i0, i1, i2);
    Tri(g, i0, i2, i3);
  }
}

void Disc(Geometry& g, float y, float r, int seg, bool up) {
  Vec3 n(0, up ? 1.0f : -1.0f, 0);
  uint32_t c = Add(g, {0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(g.vertices.size());
  for (int i = 0; i <= seg; ++i) {
    float a = 2.0f * kPi * i / seg;
    Add(g, {r * std::sin(a), y, r * std::cos(a)}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (int i = 0; i < seg; ++i) {
    // The order flips with the normal so that both caps face away from the cylinder.
    if (up) Tri(g, c, first + i, first + i + 1);
    else Tri(g, c, first + i + 1, first + i);
  }
}

void Cylinder(Geometry& g, int seg) {
  uint32_t first = static_cast<uint32_t>(g.vertices.size());
  // One column more than there are segments: the last stands where the first does but has u = 1.
  // Sharing the first would run the texture backwards across the final segment.
  for (int i = 0; i <= seg; ++i) {
    float a = 2.0f * kPi * i / seg;
    Vec3 n(std::sin(a), 0, std::cos(a));
    float u = static_cast<float>(i) / seg;
    Add(g, n * 0.5f + Vec3(0, -0.5f, 0), n, {u, 0});
    Add(g, n * 0.5f + Vec3(0, 0.5f, 0), n, {u, 1});
  }
  for (int i = 0; i < seg; ++i) {
    // Vertices alternate bottom, top, so the next column starts two further on.
    uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    Tri(g, b0, b1, t1);
    Tri(g, b0, t1, t0);
  }
  // The caps bring their own rim vertices because their normals point along y, not outwards.
  Disc(g, 0.5f, 0.5f, seg, true);
  Disc(g, -0.5f, 0.5f, seg, false);
}

// A sphere of radius r whose upper half is lifted by `stretch` and lower half lowered by it; the
// band between the two halves makes a capsule's straight part.
void Sphere(Geometry& g, int seg, float r, float stretch) {
  // The ring count is made even so that one row lies exactly on the equator: 10 segments give 5,
  // raised to 6.
  int rings = std::max(4, seg / 2);
  if (rings % 2) ++rings;
  uint32_t first = static_cast<uint32_t>(g.vertices.size());
  for (int j = 0; j <= rings; ++j) {
    float t = static_cast<float>(j) / rings;
    float phi = t * kPi;  // 0 at the top
    for (int i = 0; i <= seg; ++i) {
      float a = 2.0f * kPi * i / seg;
      Vec3 n(std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a));
      Vec3 p = n * r;
      // The equator row goes up with the upper half and the next row goes down. A capsule with
      // radius 0.25 and stretch 0.25 thus reaches from -0.5 to 0.5. The normals stay those of the
      // plain sphere.
      p.y += (j <= rings / 2 ? stretch : -stretch);
      Add(g, p, n, {static_cast<float>(i) / seg, 1.0f - t});
    }
  }
  uint32_t row = static_cast<uint32_t>(seg + 1);
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < seg; ++i) {
      // a and b lie on one ring, c and d below them. At each pole a ring shrinks to a point, so
      // one triangle of the pair has practically no area there.
      uint32_t a = first + j * row + i, b = a + 1, c = a + row, d = c + 1;
      Tri(g, a, c, d);
      Tri(g, a, d, b);
    }
}

void Plane(Geometry& g) {
  Vec3 n(0, 1, 0);
  uint32_t a = Add(g, {-0.5f, 0, -0.5f}, n, {0, 0});
  uint32_t b = Add(g, {0.5f, 0, -0.5f}, n, {1, 0});
  uint32_t c = Add(g, {0.5f, 0, 0.5f}, n, {1, 1});
  uint32_t d = Add(g, {-0.5f, 0, 0.5f}, n, {0, 1});
  Tri(g, a, c, b);
  Tri(g, a, d, c);
}

void Ribbon(Geometry& g, const Mesh& m) {
  const auto& pts = m.vertices;
  if (pts.size() < 2) return;
  float half = std::max(0.0f, m.width) * 0.5f;
  float along = 0.0f;
  for (size_t i = 0; i < pts.size(); ++i) {
    // An inner point takes its direction from both neighbours, which softens the corner; the end
    // points use their only segment.
    Vec3 prev = pts[i == 0 ? 0 : i - 1], next = pts[std::min(i + 1, pts.size() - 1)];
    Vec3 t = next - prev;
    // Dropping the height keeps the ribbon level from side to side while it still climbs along its
    // length. Points that coincide or stand above each other leave no direction, and normalising
    // that would give NaN, hence the +z fallback.
    t.y = 0.0f;
    if (glm::length(t) < 1e-6f) t = Vec3(0, 0, 1);
    t = glm::normalize(t);
    Vec3 left = glm::cross(t, Vec3(0, 1, 0));
    if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
    // v counts widths travelled, so the texture keeps its proportions: 10 units along a ribbon 4
    // wide gives 2.5.
    float v = m.width > 0.0f ? along / m.width : along;
    Add(g, pts[i] + left * half, {0, 1, 0}, {0, v});
    Add(g, pts[i] - left * half, {0, 1, 0}, {1, v});
  }
  for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
    uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    Tri(g, l0, r1, r0);
    Tri(g, l0, l1, r1);
  }
}

void Triangles(Geometry& g, const Mesh& m) {
  std::vector<Vec3> normals(m.vertices.size(), Vec3(0.0f));
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    if (a >= m.vertices.size() || b >= m.vertices.size() || c >= m.vertices.size()) {
      ++g.droppedTriangles;
      continue;
    }
    // Unnormalised: larger triangles weigh more in the average.
    Vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    normals[a] += n, normals[b] += n, normals[c] += n;
    g.indices.insert(g.indices.end(), {a, b, c});
  }
  g.vertices.reserve(m.vertices.size());
  bool uvs = m.uvs.size() == m.vertices.size(), colors = m.colors.size() == m.vertices.size();
  bool slots = !m.slots.empty() && m.slots.size() == m.vertices.size();
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    float len = glm::length(normals[i]);
    Vec3 n = len > 1e-12f ? normals[i] / len : Vec3(0, 1, 0);
    const Vec3& p = m.vertices[i];
    Vec4 c = colors ? Vec4(m.colors[i].r, m.colors[i].g, m.colors[i].b, m.colors[i].a) : Vec4(1.0f);
    g.vertices.push_back({p, n, uvs ? m.uvs[i] : Vec2(p.x, p.z), c, slots ? static_cast<float>(m.slots[i]) : 0.0f});
  }
  if (!slots) return;
  // Group the triangles by slot, keeping their order within each, so that a pass can draw the
  // slots it wants as runs. Slots past the last a draw can read are left out.
  std::vector<std::vector<uint32_t>> bySlot;
  for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
    uint8_t slot = m.slots[g.indices[t]];
    if (slot >= Mesh::kMaxSlots) {
      ++g.droppedTriangles;
      continue;
    }
    if (bySlot.size() <= slot) bySlot.resize(slot + 1);
    for (int k = 0; k < 3; ++k) {
      uint32_t v = g.indices[t + k];
      // The shader takes the slot from one vertex of the three: make them agree.
      g.vertices[v].slot = static_cast<float>(slot);
      bySlot[slot].push_back(v);
    }
  }
  g.indices.clear();
  for (const auto& run : bySlot) {
    g.slotRuns.push_back({static_cast<uint32_t>(g.indices.size()), static_cast<uint32_t>(run.size())});
    g.indices.insert(g.indices.end(), run.begin(), run.end());
  }
}

}  // namespace

Geometry BuildGeometry(const Mesh& mesh) {
  Geometry g;
  // GpuCache::MeshFor clamps to the same range for its key; change both together, or different
  // shapes could share one copy.
  int seg = std::clamp(mesh.segments, 3, 256);
  switch (mesh.kind) {
    case Mesh::Kind::Box: Box(g); break;
    case Mesh::Kind::Cylinder: Cylinder(g, seg); break;
    case Mesh::Kind::Sphere: Sphere(g, seg, 0.5f, 0.0f); break;
    case Mesh::Kind::Capsule: Sphere(g, seg, 0.25f, 0.25f); break;
    case Mesh::Kind::Plane: Plane(g); break;
    case Mesh::Kind::Ribbon: Ribbon(g, mesh); break;
    case Mesh::Kind::Triangles: Triangles(g, mesh); break;
  }
  Bounds(g);
  return g;
}

}  // namespace pl::render
