#include "car/PaintInstance.h"

namespace pl::car {

std::shared_ptr<Material> PaintInstance(MeshRenderer& body, std::shared_ptr<Material> paint, std::string& wanted) {
  wanted.clear();
  if (!paint && !body.sharedMaterials.empty()) paint = body.sharedMaterials.front();
  if (!paint) return nullptr;
  // The instances may exist already (another behaviour of the car asked first); names tell.
  wanted = paint->name.ends_with(" (Instance)") ? paint->name : paint->name + " (Instance)";
  body.materials();
  std::shared_ptr<Material> found;
  for (const std::shared_ptr<Material>& instance : body.sharedMaterials)
    if (instance && instance->name == wanted) found = instance;
  return found;
}

}  // namespace pl::car
