#include "car/CarCustomizationMap.h"

#include "car/PaintInstance.h"
#include "car/TagSearch.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"

namespace pl {

void CarCustomizationMap::Start() {
  paintMaterials.clear();
  currentPaintMaterial = nullptr;
  GameObject* body = FindTagged("ColorBody");
  paintedObject = body;
  MeshRenderer* renderer = body ? body->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;
  std::string wanted;
  currentPaintMaterial = car::PaintInstance(*renderer, paintMaterial, wanted);
  if (wanted.empty()) return;
  paintMaterials = renderer->sharedMaterials;
  if (!currentPaintMaterial) {
    Log::Warning(gameObject()->name + ": the body has no \"" + wanted + "\" material; the car is not painted");
    return;
  }
  SettingsStore& store = Prefs();
  carId = store.GetInt(keys::kSelectedCarId);
  paintColor = SavedProgress(store).PaintOf(carId);
  currentPaintMaterial->SetColor("_Color", paintColor);
}

GameObject* CarCustomizationMap::FindTagged(const std::string& tag) {
  return car::TagSearch::FindTagged(*gameObject(), tag, paintedParts);
}

void CarCustomizationMap::CollectTagged(Transform* parent, const std::string& tag) {
  if (parent) car::TagSearch::CollectTagged(*parent, tag, paintedParts);
}

}  // namespace pl
