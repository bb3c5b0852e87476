/*
 * Keeps a checked triangle list and turns it into a Bullet mesh shape when the world asks for one.
 * The triangles stay unscaled, so a rebuild can apply whatever world scale the object has then.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/engine/Log.h"
#include "platform/physics/internal/Shape.h"

namespace pl {

void MeshCollider::SetTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  // Drops an incomplete last triangle: 8 indices become 6.
  indices.resize(indices.size() / 3 * 3);
  for (uint32_t i : indices)
    if (i >= vertices.size()) {
      Log::Warning("MeshCollider on '" + name() + "': a triangle index is past the vertices; the mesh is left empty");
      vertices.clear();
      indices.clear();
      break;
    }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  MarkShapeDirty();
}

void MeshCollider::SetMesh(const Mesh& mesh) {
  if (mesh.kind != Mesh::Kind::Triangles) {
    Log::Warning("MeshCollider on '" + name() + "' needs a Triangles mesh; use a box or sphere collider for primitives");
    return;
  }
  SetTriangles(mesh.vertices, mesh.indices);
}

std::unique_ptr<physics_detail::Shape> MeshCollider::CreateShape(Vec3 worldScale) const {
  if (indices_.empty()) return nullptr;
  auto s = std::make_unique<physics_detail::MeshShape>();
  s->vertices.reserve(vertices_.size() * 3);
  for (Vec3 v : vertices_) {
    Vec3 scaled = v * worldScale;
    s->vertices.insert(s->vertices.end(), {scaled.x, scaled.y, scaled.z});
  }
  s->indices.assign(indices_.begin(), indices_.end());
  // Bullet reads the vertices and indices through these pointers without copying them, so all
  // three live in the MeshShape beside the shape.
  s->arrays = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(s->indices.size() / 3), s->indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertices_.size()), s->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  s->shape = std::make_unique<btBvhTriangleMeshShape>(s->arrays.get(), true);
  return s;
}

float MeshCollider::Volume(Vec3 worldScale) const {
  if (vertices_.empty()) return 0.0f;
  // Uses the bounding box as the volume. A flat 10 by 0 by 10 ground gives 0 and so carries no
  // weight in the centre of mass.
  Vec3 lo = vertices_.front() * worldScale, hi = lo;
  for (Vec3 v : vertices_) {
    lo = glm::min(lo, v * worldScale);
    hi = glm::max(hi, v * worldScale);
  }
  Vec3 e = hi - lo;
  return e.x * e.y * e.z;
}

}  // namespace pl
