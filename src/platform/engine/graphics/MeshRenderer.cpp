#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {

Material* MeshRenderer::materialAt(size_t i) {
  if (i >= sharedMaterials.size()) return nullptr;
  instanced_.resize(sharedMaterials.size(), false);
  if (!instanced_[i] && sharedMaterials[i]) {
    auto copy = std::make_shared<Material>(*sharedMaterials[i]);
    copy->name = sharedMaterials[i]->name + " (Instance)";
    sharedMaterials[i] = copy;
    instanced_[i] = true;
  }
  return sharedMaterials[i].get();
}

std::vector<Material*> MeshRenderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(materialAt(i));
  return out;
}

Material* MeshRenderer::material() {
  auto all = materials();
  return all.empty() ? nullptr : all.front();
}

}  // namespace pl
