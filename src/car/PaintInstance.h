#pragma once

#include <memory>
#include <string>

#include "platform/engine/graphics/Material.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl::car {

// The body renderer's own instance of `paint` (of its first material when `paint` is null), made
// if the renderer has none yet; null when the body has no such instance. `wanted` gets the
// instance's name, for the warning of a car that stays unpainted.
std::shared_ptr<Material> PaintInstance(MeshRenderer& body, std::shared_ptr<Material> paint, std::string& wanted);

}  // namespace pl::car
