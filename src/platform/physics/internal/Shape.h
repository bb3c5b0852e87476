#pragma once

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace pl::physics_detail {

// A Bullet shape with whatever it needs to stay valid (a mesh's triangle arrays).
struct Shape {
  virtual ~Shape() = default;
  std::unique_ptr<btCollisionShape> shape;
};

struct MeshShape : Shape {
  ~MeshShape() override { shape.reset(); }  // the shape refers to the arrays
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> arrays;
};

}  // namespace pl::physics_detail
