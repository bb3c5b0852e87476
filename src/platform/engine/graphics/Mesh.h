#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

// Geometry in the object's local space. Primitive kinds are unit shapes (size 1, centred) that
// the transform's scale sizes; Ribbon and Triangles carry their own vertices.
struct Mesh {
  enum class Kind { Box, Cylinder, Sphere, Plane, Capsule, Ribbon, Triangles };
  Kind kind = Kind::Box;
  // Triangles: positions and indices. Ribbon: the centre line, with `width`.
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  // Triangles only, used when they match the vertices one for one: texture coordinates (else
  // the ground position x, z) and vertex colours that tint the material's colour (else white).
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  // Triangles only, used when they match the vertices one for one: which of the renderer's
  // materials draws the vertex (its place in sharedMaterials), so that parts of different
  // materials are one mesh and one draw. The three vertices of a triangle carry the same slot.
  // Without slots every material covers the whole mesh. One draw reads at most kMaxSlots
  // materials: triangles of a later slot are not drawn.
  std::vector<uint8_t> slots;
  static constexpr int kMaxSlots = 8;
  float width = 1.0f;
  int segments = 24;  // round shapes
  uint32_t version = 0;
  std::shared_ptr<void> gpu;

  static std::shared_ptr<Mesh> Primitive(Kind kind);
};

}  // namespace pl
