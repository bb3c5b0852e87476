#include "platform/engine/graphics/Mesh.h"

namespace pl {

std::shared_ptr<Mesh> Mesh::Primitive(Kind kind) {
  auto m = std::make_shared<Mesh>();
  m->kind = kind;
  return m;
}

}  // namespace pl
