#include "car/CarCustomizationMap.h"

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
  std::shared_ptr<Material> paint = paintMaterial;
  if (!paint && !renderer->sharedMaterials.empty()) paint = renderer->sharedMaterials.front();
  if (!paint) return;
  renderer->materials();  // makes the renderer's own instances
  paintMaterials = renderer->sharedMaterials;
  std::string wanted = paint->name + " (Instance)";
  for (const std::shared_ptr<Material>& instance : paintMaterials)
    if (instance && instance->name == wanted) currentPaintMaterial = instance;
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
