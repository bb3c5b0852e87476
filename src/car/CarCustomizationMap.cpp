/*
 * Start does the painting in one pass: it finds the body, settles which material name to look for,
 * takes the renderer's own instances and colours the matching one from the saved progress. If the
 * body, its renderer or a paint material is not found, it ends early and paints nothing. Both tag
 * lookups go through TagSearch and hand it color_materials.
 */
#include "car/CarCustomizationMap.h"

#include "car/TagSearch.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/MeshRenderer.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"

namespace pl {

void CarCustomizationMap::Start() {
  current_materials.clear();
  current_material = nullptr;
  GameObject* body = FindObjectwithTag("ColorBody");
  color_tag_game_object = body;
  MeshRenderer* renderer = body ? body->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;
  std::shared_ptr<Material> paint = m_MyCarMaterial;
  // Taken before materials() puts instances in this list: read afterwards, a name such as "Paint
  // (Instance)" would get the suffix twice and match nothing.
  if (!paint && !renderer->sharedMaterials.empty()) paint = renderer->sharedMaterials.front();
  if (!paint) return;
  renderer->materials();  // makes the renderer's own instances
  current_materials = renderer->sharedMaterials;
  std::string wanted = paint->name + " (Instance)";
  for (const std::shared_ptr<Material>& instance : current_materials)
    if (instance && instance->name == wanted) current_material = instance;
  if (!current_material) {
    Log::Warning(gameObject()->name + ": the body has no \"" + wanted + "\" material; the car is not painted");
    return;
  }
  SettingsStore& store = Prefs();
  car_id = store.GetInt(keys::kSelectedCarId);
  car_color = SavedProgress(store).PaintOf(car_id);
  current_material->SetColor("_Color", car_color);
}

GameObject* CarCustomizationMap::FindObjectwithTag(const std::string& _tag) {
  return car::TagSearch::FindObjectwithTag(*gameObject(), _tag, color_materials);
}

void CarCustomizationMap::GetChildObject(Transform* parent, const std::string& _tag) {
  if (parent) car::TagSearch::GetChildObject(*parent, _tag, color_materials);
}

}  // namespace pl
