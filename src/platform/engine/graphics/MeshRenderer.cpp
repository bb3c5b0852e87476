#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {

std::vector<Material*> MeshRenderer::materials() {
  instanced_.resize(sharedMaterials.size(), false);
  std::vector<Material*> out;
  for (size_t i = 0; i < sharedMaterials.size(); ++i) {
    if (!instanced_[i] && sharedMaterials[i]) {
      auto copy = std::make_shared<Material>(*sharedMaterials[i]);
      copy->name = sharedMaterials[i]->name + " (Instance)";
      sharedMaterials[i] = copy;
      instanced_[i] = true;
    }
    out.push_back(sharedMaterials[i].get());
  }
  return out;
}

Material* MeshRenderer::material() {
  auto all = materials();
  return all.empty() ? nullptr : all.front();
}

}  // namespace pl
