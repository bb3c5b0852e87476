#include "garage/ObjectColor.h"

#include "garage/ColorPicker.h"
#include "garage/internal/ColorText.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/MeshRenderer.h"

namespace pl {

void ObjectColor::Bind(Registry& r) {
  r.Bind("OnSetColor", &ObjectColor::OnSetColorText);
  r.Bind("OnGetColor", &ObjectColor::OnGetColorText);
}

void ObjectColor::Awake() {
  if (material) return;
  if (auto* renderer = GetComponent<MeshRenderer>(); renderer && !renderer->sharedMaterials.empty())
    material = renderer->sharedMaterials.front();
}

void ObjectColor::OnSetColor(Color color) {
  if (material) material->SetColor(color);
}

void ObjectColor::OnGetColor(ColorPicker& picker) {
  if (material) picker.NotifyColor(material->color());
}

// Decoding comes first, so text that does not parse never reaches the material.
void ObjectColor::OnSetColorText(std::string colorValue) {
  auto color = garage_detail::ColorText::Decode(colorValue);
  if (!color) {
    Log::Warning("OnSetColor: \"" + colorValue + "\" is not a colour value; the paint stays");
    return;
  }
  OnSetColor(*color);
}

std::string ObjectColor::OnGetColorText() {
  return garage_detail::ColorText::Encode(material ? material->color() : Color{});
}

}  // namespace pl
