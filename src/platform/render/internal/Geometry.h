#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/graphics/Mesh.h"

namespace pl::render {

// A mesh ready for the GPU: interleaved position, normal and texture coordinate per vertex.
struct Geometry {
  struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec4 color{1.0f};
    float slot = 0.0f;
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  // A mesh with material slots: its indices grouped by slot, in their order within a slot, and
  // where each slot's run starts and how many indices it has (empty runs for unused slots).
  // Empty for a mesh without slots.
  struct Run {
    uint32_t first = 0, count = 0;
  };
  std::vector<Run> slotRuns;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  // Triangles dropped because an index pointed past the vertices.
  int droppedTriangles = 0;

  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// Primitives are unit shapes centred on the origin: box, cylinder and capsule along y, sphere
// of diameter 1, plane 1 x 1 facing +y. Ribbons lie flat along their centre line; triangle
// meshes get normals averaged over the triangles that share a vertex; those with material slots
// get their triangles grouped by slot (a triangle's slot is its first vertex's).
Geometry BuildGeometry(const Mesh& mesh);

}  // namespace pl::render
