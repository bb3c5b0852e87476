#include "platform/engine/graphics/Material.h"

namespace pl {

Color Material::GetColor(const std::string& prop) const {
  auto it = colors.find(prop);
  return it == colors.end() ? Color{0, 0, 0, 0} : it->second;
}

}  // namespace pl
