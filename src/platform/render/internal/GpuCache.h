#pragma once

#include <GL/glew.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/graphics/Mesh.h"
#include "platform/render/internal/Geometry.h"
#include "platform/engine/ui/Texture.h"

namespace pl::render {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  // Per material slot, its run of indices (see Geometry::slotRuns); empty without slots.
  std::vector<Geometry::Run> slotRuns;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  // Every vertex colour is white in its red, green and blue: the lit program need not read them.
  bool whiteColours = true;
  uint32_t version = 0;
  std::weak_ptr<void> owner;
  ~GpuMesh();
};

struct GpuTexture {
  GLuint texture = 0;
  GLuint framebuffer = 0, depth = 0;  // render targets only
  int width = 0, height = 0;
  uint32_t version = 0;
  bool renderTarget = false;
  bool repeat = false;
  std::weak_ptr<void> owner;
  ~GpuTexture();
};

// The GPU copies of meshes and textures. They hang off the engine's Mesh and Texture (their
// `gpu` handle), so they go when the asset goes; a copy made by another window is replaced.
class GpuCache {
 public:
  GpuCache();
  // Null for a mesh without triangles.
  const GpuMesh* MeshFor(Mesh& mesh);
  // The texture to sample, uploaded or (for render targets) allocated; null when it has no pixels.
  GpuTexture* TextureFor(Texture& texture);

  int droppedTriangles() const { return dropped_; }

 private:
  std::shared_ptr<GpuMesh> Upload(const Mesh& mesh);
  std::shared_ptr<void> token_;  // identifies this cache's copies
  std::map<std::pair<int, int>, std::shared_ptr<GpuMesh>> primitives_;
  int dropped_ = 0;
};

}  // namespace pl::render
