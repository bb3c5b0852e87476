#include "platform/render/internal/GpuCache.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/render/internal/Geometry.h"

namespace pl::render {

GpuMesh::~GpuMesh() {
  // Once the cache is gone its context may be too, and the same numbers could name objects in
  // another context, so nothing is deleted.
  if (owner.expired()) return;
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ebo);
  glDeleteVertexArrays(1, &vao);
}

GpuTexture::~GpuTexture() {
  if (owner.expired()) return;
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (depth) glDeleteRenderbuffers(1, &depth);
  if (texture) glDeleteTextures(1, &texture);
}

// primitives_ is declared after token_ and so destroyed before it; the shared shapes still find
// their owner alive and free their buffers.
GpuCache::GpuCache() : token_(std::make_shared<int>(0)) {}

std::shared_ptr<GpuMesh> GpuCache::Upload(const Mesh& mesh) {
  Geometry g = BuildGeometry(mesh);
  if (g.droppedTriangles > 0) {
    if (dropped_ == 0)
      Log::Warning(
          "Renderer: a mesh has triangles with indices past its vertices or material slots past the last one; they "
          "are not drawn");
    dropped_ += g.droppedTriangles;
  }
  auto gm = std::make_shared<GpuMesh>();
  gm->owner = token_;
  gm->version = mesh.version;
  gm->boundsMin = g.boundsMin;
  gm->boundsMax = g.boundsMax;
  gm->whiteColours = std::all_of(g.vertices.begin(), g.vertices.end(), [](const Geometry::Vertex& v) {
    return v.color.r == 1.0f && v.color.g == 1.0f && v.color.b == 1.0f;
  });
  gm->indexCount = static_cast<GLsizei>(g.indices.size());
  gm->slotRuns = std::move(g.slotRuns);
  glGenVertexArrays(1, &gm->vao);
  glGenBuffers(1, &gm->vbo);
  glGenBuffers(1, &gm->ebo);
  glBindVertexArray(gm->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(Geometry::Vertex)),
               g.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint32_t)),
               g.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(Geometry::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Geometry::Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Geometry::Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Geometry::Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Geometry::Vertex, color)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Geometry::Vertex, slot)));
  glBindVertexArray(0);
  return gm;
}

const GpuMesh* GpuCache::MeshFor(Mesh& mesh) {
  bool primitive = mesh.kind != Mesh::Kind::Ribbon && mesh.kind != Mesh::Kind::Triangles;
  GpuMesh* out = nullptr;
  if (primitive) {
    // Every primitive of a kind is the same unit shape: share one copy.
    int seg = mesh.kind == Mesh::Kind::Box || mesh.kind == Mesh::Kind::Plane ? 0 : std::clamp(mesh.segments, 3, 256);
    // Box and plane ignore segments and share key 0; cylinders asking for 1 and for 3 segments
    // both land on 3.
    auto& slot = primitives_[{static_cast<int>(mesh.kind), seg}];
    if (!slot) slot = Upload(mesh);
    out = slot.get();
  } else {
    auto* gm = static_cast<GpuMesh*>(mesh.gpu.get());
    // An expired owner locks to null, which also differs from token_, so copies of a dead cache
    // are replaced too.
    bool stale = !gm || gm->version != mesh.version || gm->owner.lock() != token_;
    if (stale) {
      auto fresh = Upload(mesh);
      gm = fresh.get();
      // The mesh now owns the copy, which keeps the raw pointer valid after `fresh` goes out of
      // scope.
      mesh.gpu = fresh;
    }
    out = gm;
  }
  return out && out->indexCount > 0 ? out : nullptr;
}

GpuTexture* GpuCache::TextureFor(Texture& t) {
  auto* gt = static_cast<GpuTexture*>(t.gpu.get());
  int w = t.width > 0 ? t.width : (t.renderTarget ? 512 : 0);
  int h = t.height > 0 ? t.height : (t.renderTarget ? 512 : 0);
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  bool stale = !gt || gt->owner.lock() != token_ || gt->renderTarget != t.renderTarget || gt->width != w ||
               gt->height != h || gt->repeat != t.repeat || (!t.renderTarget && gt->version != t.version);
  if (!stale) return gt;
  // Only an upload needs the pixels: the held copy may have let them go (see below).
  if (!t.renderTarget && t.Pixels().size() != static_cast<size_t>(w) * h * 4) return nullptr;

  auto fresh = std::make_shared<GpuTexture>();
  fresh->owner = token_;
  fresh->width = w;
  fresh->height = h;
  fresh->version = t.version;
  fresh->renderTarget = t.renderTarget;
  fresh->repeat = t.repeat;
  glGenTextures(1, &fresh->texture);
  glBindTexture(GL_TEXTURE_2D, fresh->texture);
  GLint wrap = t.repeat && !t.renderTarget ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (t.renderTarget) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fresh->framebuffer);
    glGenRenderbuffers(1, &fresh->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, fresh->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fresh->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fresh->texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fresh->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Warning("Renderer: a render texture could not be made; the camera drawing into it shows nothing");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  t.gpu = fresh;
  // A generated picture is drawn again if anything reads it later; until then the GPU copy is
  // the only one.
  if (!t.renderTarget) t.DropPixels();
  return fresh.get();
}

}  // namespace pl::render
