#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/render/Material.h"

namespace pl {

// Paints the car driven on a map, once when it starts, with the stored colour of the car under
// "selected_car_id". The body is the first descendant tagged "ColorBody"; of its renderer's
// material instances the last one named after `m_MyCarMaterial` + " (Instance)" is painted.
class CarCustomizationMap : public Behaviour {
  PL_BEHAVIOUR(CarCustomizationMap)
 public:
  // The paint material the body was built with; when not set, the body's first material.
  std::shared_ptr<Material> m_MyCarMaterial;
  int car_id = 0;
  Color car_color;
  Ref<GameObject> color_tag_game_object;
  // The body renderer's material instances, and the one painted.
  std::vector<std::shared_ptr<Material>> current_materials;
  std::shared_ptr<Material> current_material;
  std::vector<Ref<GameObject>> color_materials;

  void Start() override;

  GameObject* FindObjectwithTag(const std::string& _tag);
  void GetChildObject(Transform* parent, const std::string& _tag);
};

}  // namespace pl
