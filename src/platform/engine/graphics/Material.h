#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

// Named colour properties ("_Color" is the main one) and a few surface values. A "_Color" alpha
// below 1 draws the surface see-through, after the opaque ones, farthest first.
class Material {
 public:
  std::string name;
  std::map<std::string, Color> colors;
  float metallic = 0.0f;
  float smoothness = 0.5f;
  bool emissive = false;
  // A lacquer over the base colour (car paint): a sharp sky reflection at any metallic value.
  float clearCoat = 0.0f;
  std::shared_ptr<Texture> mainTexture;

  Material() = default;
  Material(std::string n, Color c) : name(std::move(n)) { colors["_Color"] = c; }

  Color color() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  Color GetColor(const std::string& prop) const;
  void SetColor(const std::string& prop, Color c) { colors[prop] = c; }
  bool HasProperty(const std::string& prop) const { return colors.count(prop) > 0; }
};

}  // namespace pl
