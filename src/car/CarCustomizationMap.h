#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/graphics/Material.h"

namespace pl {

// Paints the car driven on a map, once when it starts, with the stored colour of the car under
// "selected_car_id". The body is the first descendant tagged "ColorBody"; of its renderer's
// material instances the last one named after `paintMaterial` + " (Instance)" is painted.
class CarCustomizationMap : public Behaviour {
  PL_BEHAVIOUR(CarCustomizationMap)
 public:
  // The paint material the body was built with; when not set, the body's first material.
  std::shared_ptr<Material> paintMaterial;
  int carId = 0;
  Color paintColor;
  Ref<GameObject> paintedObject;
  // The body renderer's material instances, and the one painted.
  std::vector<std::shared_ptr<Material>> paintMaterials;
  std::shared_ptr<Material> currentPaintMaterial;
  std::vector<Ref<GameObject>> paintedParts;

  void Start() override;

  GameObject* FindTagged(const std::string& tag);
  void CollectTagged(Transform* parent, const std::string& tag);
};

}  // namespace pl
