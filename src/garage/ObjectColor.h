#pragma once

#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Registry.h"
#include "platform/engine/graphics/Material.h"

namespace pl {

class ColorPicker;

// The paint receiver on a garage car's body: the paint picker's colour lands on `material`.
// Bound as "OnSetColor" (the colour as a stored colour value text) and "OnGetColor" (returns
// the material's colour in that text form), so the picker reaches it by operation name.
class ObjectColor : public Behaviour {
  PL_BEHAVIOUR(ObjectColor)
 public:
  // The paint material; the body's own first material when not set.
  std::shared_ptr<Material> material;

  static void Bind(Registry& r);

  void Awake() override;

  void OnSetColor(Color color);
  // Reports the material's colour to the picker (its NotifyColor).
  void OnGetColor(ColorPicker& picker);

 private:
  void OnSetColorText(std::string colorValue);
  std::string OnGetColorText();
};

}  // namespace pl
