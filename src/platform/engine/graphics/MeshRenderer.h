#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/Mesh.h"

namespace pl {

// Draws a mesh with materials. `material()` gives this renderer its own copy of the shared
// material, named "<name> (Instance)", the first time it is asked for, as the platform does.
class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  bool enabled = true;
  bool castShadows = true;

  Material* material();
  std::vector<Material*> materials();
  // This renderer's own copy of the material in slot `index` alone (null past the last), made
  // the first time it is asked for, like material().
  Material* materialAt(size_t index);
  Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front().get(); }

 private:
  std::vector<bool> instanced_;
};

}  // namespace pl
