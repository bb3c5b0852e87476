#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/graphics/Mesh.h"
#include "platform/physics/Collider.h"

namespace pl {

// A triangle mesh for static ground, roads and walls. Triangles only collide when the mesh
// is static or kinematic; on a moving body they still count towards the body's shape.
class MeshCollider : public Collider {
 public:
  // Vertices in the object's local space and three indices per triangle.
  void SetTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  // Takes the triangles of a Triangles mesh; other mesh kinds are refused with a warning.
  void SetMesh(const Mesh& mesh);
  size_t triangleCount() const { return indices_.size() / 3; }

 protected:
  std::unique_ptr<physics_detail::Shape> CreateShape(Vec3 worldScale) const override;
  float Volume(Vec3 worldScale) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace pl
