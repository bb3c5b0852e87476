#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/graphics/Mesh.h"

namespace pl {

// The six faces of a unit box (size 1, centred), +x, -x, +y, -y, +z, -z; each face's corners run
// counter-clockwise seen from outside.
inline constexpr float kBoxHalf = 0.5f;
inline const Vec3 kUnitBoxFaces[6][4] = {
    {{kBoxHalf, -kBoxHalf, -kBoxHalf}, {kBoxHalf, kBoxHalf, -kBoxHalf}, {kBoxHalf, kBoxHalf, kBoxHalf}, {kBoxHalf, -kBoxHalf, kBoxHalf}},
    {{-kBoxHalf, -kBoxHalf, kBoxHalf}, {-kBoxHalf, kBoxHalf, kBoxHalf}, {-kBoxHalf, kBoxHalf, -kBoxHalf}, {-kBoxHalf, -kBoxHalf, -kBoxHalf}},
    {{-kBoxHalf, kBoxHalf, -kBoxHalf}, {-kBoxHalf, kBoxHalf, kBoxHalf}, {kBoxHalf, kBoxHalf, kBoxHalf}, {kBoxHalf, kBoxHalf, -kBoxHalf}},
    {{-kBoxHalf, -kBoxHalf, kBoxHalf}, {-kBoxHalf, -kBoxHalf, -kBoxHalf}, {kBoxHalf, -kBoxHalf, -kBoxHalf}, {kBoxHalf, -kBoxHalf, kBoxHalf}},
    {{kBoxHalf, -kBoxHalf, kBoxHalf}, {kBoxHalf, kBoxHalf, kBoxHalf}, {-kBoxHalf, kBoxHalf, kBoxHalf}, {-kBoxHalf, -kBoxHalf, kBoxHalf}},
    {{-kBoxHalf, -kBoxHalf, -kBoxHalf}, {-kBoxHalf, kBoxHalf, -kBoxHalf}, {kBoxHalf, kBoxHalf, -kBoxHalf}, {kBoxHalf, -kBoxHalf, -kBoxHalf}},
};

// Collects triangles for one Triangles mesh. Faces wind counter-clockwise seen from outside;
// the renderer smooths normals over shared vertices, so shapes with hard edges get their own
// vertices per face.
class MeshBuilder {
 public:
  uint32_t Vertex(Vec3 p);
  // Vertices made from now on carry this colour, which tints the material's: one mesh and one
  // draw for parts that differ only in colour. A mesh never given a colour carries none.
  void SetColor(Color c);
  // Vertices made or appended from now on draw with the renderer's material in this slot (its
  // place in sharedMaterials): one mesh and one draw for parts of different materials. A mesh
  // never given a slot carries none, and each of its renderer's materials covers all of it.
  void SetSlot(uint8_t slot);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

  // A unit box (size 1, centred) under `m`, hard edges.
  void Box(const glm::mat4& m);
  void Box(Vec3 centre, Vec3 size);
  // A box whose long axis runs from a to b; `side` picks its width direction.
  void Beam(Vec3 a, Vec3 b, float width, float thickness, Vec3 side);
  // A cylinder along x between x0 and x1 (caps included), at centre (y, z).
  void CylinderX(float x0, float x1, float radius, Vec2 centreYZ, int segments);
  // A cylinder along z between z0 and z1 (caps included), centred at (x, y).
  void CylinderZ(float z0, float z1, float radius, Vec2 centreXY, int segments);
  // Rings of equal size, each closed, joined in order; caps fan the first and last ring. Each ring
  // runs clockwise as seen looking the way the rings advance.
  void Loft(const std::vector<std::vector<Vec3>>& rings, bool capFirst, bool capLast);
  // Turns a profile of (radius, x) points about the x axis. Where the profile runs towards -x the
  // surface faces away from the axis; where it runs towards larger radius it faces +x.
  void RevolveX(const std::vector<Vec2>& profile, int segments);
  // The same about the y axis with (radius, y) points: towards -y faces away from the axis,
  // towards larger radius faces +y.
  void RevolveY(const std::vector<Vec2>& profile, int segments);
  // A round bar of `sides` facets along a polyline, capped at both ends.
  void Tube(const std::vector<Vec3>& path, float radius, int sides);
  // A flat triangle prism: the triangle (a, b, c) in a plane and its copy moved by `depth`.
  void Prism(Vec3 a, Vec3 b, Vec3 c, Vec3 depth);

  // Six times the enclosed volume: negative when a closed shape's faces wind inwards.
  double SignedVolume() const;
  void FlipFaces();
  void Append(const MeshBuilder& other);
  size_t triangleCount() const { return indices_.size() / 3; }

  bool empty() const { return indices_.empty(); }
  std::shared_ptr<Mesh> Take();

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Color> colors_;  // one a vertex once SetColor was called, else empty
  Color color_{1, 1, 1, 1};
  bool coloured_ = false;
  std::vector<uint8_t> slots_;  // one a vertex once SetSlot was called, else empty
  uint8_t slot_ = 0;
  bool slotted_ = false;
};

}  // namespace pl
