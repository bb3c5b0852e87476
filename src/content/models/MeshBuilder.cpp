#include "content/models/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace pl {

void MeshBuilder::SetColor(Color c) {
  if (colors_.size() < vertices_.size()) colors_.resize(vertices_.size(), Color{1, 1, 1, 1});
  color_ = c;
  coloured_ = true;
}

void MeshBuilder::SetSlot(uint8_t slot) {
  if (slots_.size() < vertices_.size()) slots_.resize(vertices_.size(), 0);
  slot_ = slot;
  slotted_ = true;
}

uint32_t MeshBuilder::Vertex(Vec3 p) {
  vertices_.push_back(p);
  if (coloured_) colors_.push_back(color_);
  if (slotted_) slots_.push_back(slot_);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void MeshBuilder::Box(const glm::mat4& m) {
  auto at = [&](float x, float y, float z) { return Vec3(m * Vec4(x, y, z, 1.0f)); };
  // A mirroring matrix turns the faces inside out; wind them the other way then.
  bool flip = glm::determinant(glm::mat3(m)) < 0.0f;
  // Each face adds four points of its own, so a box costs 24 points and 12 triangles.
  for (const auto& f : kUnitBoxFaces) {
    uint32_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = Vertex(at(f[k].x, f[k].y, f[k].z));
    if (flip) Quad(i[3], i[2], i[1], i[0]);
    else Quad(i[0], i[1], i[2], i[3]);
  }
}

void MeshBuilder::Box(Vec3 centre, Vec3 size) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), size);
  Box(m);
}

void MeshBuilder::Beam(Vec3 a, Vec3 b, float width, float thickness, Vec3 side) {
  Vec3 along = b - a;
  float len = glm::length(along);
  if (len < 1e-5f) return;
  Vec3 z = along / len;
  // Takes out the part of side that runs along the beam. A side parallel to the beam leaves
  // nothing, and normalising that would divide by zero, hence the substitute axis below.
  Vec3 x = side - z * glm::dot(side, z);
  if (glm::length(x) < 1e-5f) x = std::abs(z.y) < 0.9f ? glm::cross(Vec3(0, 1, 0), z) : Vec3(1, 0, 0);
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  glm::mat4 m(1.0f);
  // The columns scale the unit box's axes, so local z from -0.5 to 0.5 spans a to b. With a = (0,
  // 0, 0) and b = (0, 0, 2) the length is 2 and the centre (0, 0, 1), so z = -0.5 lands on 0.
  m[0] = Vec4(x * width, 0.0f);
  m[1] = Vec4(y * thickness, 0.0f);
  m[2] = Vec4(z * len, 0.0f);
  m[3] = Vec4((a + b) * 0.5f, 1.0f);
  Box(m);
}

void MeshBuilder::CylinderX(float x0, float x1, float radius, Vec2 c, int segments) {
  float lo = std::min(x0, x1), hi = std::max(x0, x1);
  // Cap at hi facing +x, side, cap at lo facing -x: a profile running towards -x.
  RevolveX({{0.0f, hi}, {radius, hi}}, segments);
  RevolveX({{radius, hi}, {radius, lo}}, segments);
  RevolveX({{radius, lo}, {0.0f, lo}}, segments);
  // RevolveX turns about the axis through the origin; move what it made onto the centre.
  if (c != Vec2(0.0f)) {
    // Each of the three calls above adds segments + 1 rings of two points, so 12 segments make 13
    // * 2 * 3 = 78 points. Only those at the tail are moved, not earlier shapes.
    size_t made = static_cast<size_t>(segments + 1) * 2 * 3;
    for (size_t i = vertices_.size() - made; i < vertices_.size(); ++i) vertices_[i] += Vec3(0.0f, c.x, c.y);
  }
}

void MeshBuilder::CylinderZ(float z0, float z1, float radius, Vec2 c, int segments) {
  float front = std::max(z0, z1), back = std::min(z0, z1);
  std::vector<std::vector<Vec3>> rings(2);
  for (int i = 0; i < segments; ++i) {
    // Clockwise seen looking towards -z.
    float a = -2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
    Vec3 p(c.x + radius * std::cos(a), c.y + radius * std::sin(a), 0.0f);
    rings[0].push_back(Vec3(p.x, p.y, front));
    rings[1].push_back(Vec3(p.x, p.y, back));
  }
  Loft(rings, true, true);
}

void MeshBuilder::Loft(const std::vector<std::vector<Vec3>>& rings, bool capFirst, bool capLast) {
  if (rings.size() < 2) return;
  size_t n = rings.front().size();
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  // A ring shorter than the first is padded with its last point and a longer one is cut, so each
  // row has n points and at() can find them by arithmetic.
  for (const auto& ring : rings)
    for (size_t j = 0; j < n; ++j) Vertex(j < ring.size() ? ring[j] : ring.back());
  auto at = [&](size_t r, size_t j) { return base + static_cast<uint32_t>(r * n + j % n); };
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (size_t j = 0; j < n; ++j) Quad(at(r, j), at(r, j + 1), at(r + 1, j + 1), at(r + 1, j));
  auto cap = [&](const std::vector<Vec3>& ring, bool first) {
    Vec3 centre(0.0f);
    for (const Vec3& p : ring) centre += p;
    centre /= static_cast<float>(ring.size());
    uint32_t c = Vertex(centre);
    // The cap copies the ring's points instead of reusing the side's, which keeps its rim a hard
    // edge.
    uint32_t b = static_cast<uint32_t>(vertices_.size());
    for (const Vec3& p : ring) Vertex(p);
    for (size_t j = 0; j < ring.size(); ++j) {
      uint32_t p0 = b + static_cast<uint32_t>(j), p1 = b + static_cast<uint32_t>((j + 1) % ring.size());
      // Seen from outside, the first ring runs clockwise, so its fan is reversed; the last ring
      // already runs counter-clockwise from its own outside.
      if (first) Triangle(c, p1, p0);
      else Triangle(c, p0, p1);
    }
  };
  if (capFirst) cap(rings.front(), true);
  if (capLast) cap(rings.back(), false);
}

void MeshBuilder::RevolveX(const std::vector<Vec2>& profile, int segments) {
  if (profile.size() < 2 || segments < 3) return;
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  // One ring more than there are segments: the last repeats the first position, so the quads can
  // use ring i + 1 without wrapping. A profile point with radius 0 repeats on the axis, and one
  // half of its quads has no area.
  for (int i = 0; i <= segments; ++i) {
    float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
    float ca = std::cos(a), sa = std::sin(a);
    for (const Vec2& p : profile) Vertex(Vec3(p.y, p.x * ca, p.x * sa));
  }
  uint32_t n = static_cast<uint32_t>(profile.size());
  for (int i = 0; i < segments; ++i)
    for (uint32_t k = 0; k + 1 < n; ++k) {
      uint32_t a = base + i * n + k, b = a + 1, c = a + n + 1, d = a + n;
      Quad(a, b, c, d);
    }
}

void MeshBuilder::RevolveY(const std::vector<Vec2>& profile, int segments) {
  if (profile.size() < 2 || segments < 3) return;
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  for (int i = 0; i <= segments; ++i) {
    float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
    float ca = std::cos(a), sa = std::sin(a);
    for (const Vec2& p : profile) Vertex(Vec3(p.x * sa, p.y, p.x * ca));
  }
  uint32_t n = static_cast<uint32_t>(profile.size());
  for (int i = 0; i < segments; ++i)
    for (uint32_t k = 0; k + 1 < n; ++k) {
      uint32_t a = base + i * n + k, b = a + 1, c = a + n + 1, d = a + n;
      Quad(a, b, c, d);
    }
}

void MeshBuilder::Prism(Vec3 a, Vec3 b, Vec3 c, Vec3 depth) {
  Vec3 n = glm::cross(b - a, c - a);
  // Keep the front triangle facing away from the extrusion.
  if (glm::dot(n, depth) > 0.0f) std::swap(b, c);
  Vec3 a2 = a + depth, b2 = b + depth, c2 = c + depth;
  Triangle(Vertex(a), Vertex(b), Vertex(c));
  Triangle(Vertex(a2), Vertex(c2), Vertex(b2));
  auto side = [&](Vec3 p, Vec3 q) { Quad(Vertex(q), Vertex(p), Vertex(p + depth), Vertex(q + depth)); };
  side(a, b);
  side(b, c);
  side(c, a);
}

void MeshBuilder::Tube(const std::vector<Vec3>& path, float radius, int sides) {
  if (path.size() < 2 || sides < 3) return;
  std::vector<std::vector<Vec3>> rings;
  Vec3 n;
  for (size_t i = 0; i < path.size(); ++i) {
    // Direction from the previous to the next point, one-sided at the ends. Where those two
    // coincide there is no direction and the point gets no ring; with fewer than two rings Loft
    // adds nothing.
    Vec3 t = path[std::min(i + 1, path.size() - 1)] - path[i == 0 ? 0 : i - 1];
    if (glm::length(t) < 1e-6f) continue;
    t = glm::normalize(t);
    // Carry the frame along the path so the facets do not twist.
    if (rings.empty()) n = std::abs(t.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    n = glm::normalize(n - t * glm::dot(n, t));
    Vec3 b = glm::cross(n, t);
    std::vector<Vec3> ring;
    for (int k = 0; k < sides; ++k) {
      // Clockwise looking along t: the angle falls in the (n, b) plane.
      float a = -2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(sides);
      ring.push_back(path[i] + (n * std::cos(a) + b * std::sin(a)) * radius);
    }
    rings.push_back(std::move(ring));
  }
  Loft(rings, true, true);
}

double MeshBuilder::SignedVolume() const {
  double v = 0;
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    glm::dvec3 a(vertices_[indices_[i]]), b(vertices_[indices_[i + 1]]), c(vertices_[indices_[i + 2]]);
    v += glm::dot(a, glm::cross(b, c));
  }
  return v;
}

void MeshBuilder::FlipFaces() {
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) std::swap(indices_[i + 1], indices_[i + 2]);
}

void MeshBuilder::Append(const MeshBuilder& other) {
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  if (other.coloured_ && !coloured_) {
    colors_.resize(vertices_.size(), Color{1, 1, 1, 1});
    coloured_ = true;
  }
  if (coloured_) {
    if (other.coloured_) colors_.insert(colors_.end(), other.colors_.begin(), other.colors_.end());
    else colors_.resize(vertices_.size() + other.vertices_.size(), color_);
  }
  // Like the colours: the other's own slots, else this builder's slot (parts are built apart
  // and packed by slot).
  if (other.slotted_ && !slotted_) {
    slots_.resize(vertices_.size(), 0);
    slotted_ = true;
  }
  if (slotted_) {
    if (other.slotted_) slots_.insert(slots_.end(), other.slots_.begin(), other.slots_.end());
    else slots_.resize(vertices_.size() + other.vertices_.size(), slot_);
  }
  vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
  for (uint32_t i : other.indices_) indices_.push_back(base + i);
}

std::shared_ptr<Mesh> MeshBuilder::Take() {
  auto mesh = std::make_shared<Mesh>();
  mesh->kind = Mesh::Kind::Triangles;
  mesh->vertices = std::move(vertices_);
  mesh->indices = std::move(indices_);
  if (coloured_) mesh->colors = std::move(colors_);
  if (slotted_) mesh->slots = std::move(slots_);
  vertices_.clear();
  indices_.clear();
  colors_.clear();
  coloured_ = false;
  color_ = Color{1, 1, 1, 1};
  slots_.clear();
  slotted_ = false;
  slot_ = 0;
  return mesh;
}

}  // namespace pl
