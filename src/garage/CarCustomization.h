#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace pl {

// Paints a garage car with its stored colour when the car starts. On every catalogue car; its
// body is the first descendant tagged "ColorBody", with an ObjectColor.
class CarCustomization : public Behaviour {
  PL_BEHAVIOUR(CarCustomization)
 public:
  // Car whose paint is shown: the garage's current car when this car starts.
  int carId = 0;
  // Scratch list of the body search.
  std::vector<Ref<GameObject>> paintedParts;

  void Start() override;

  // The first descendant of this car tagged `tag` (depth first, in child order), or null.
  GameObject* FindTagged(const std::string& tag);
  void CollectTagged(Transform* parent, const std::string& tag);
};

}  // namespace pl
