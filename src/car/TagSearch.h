#pragma once

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace pl::car {

// The paint's body search shared by the garage, map and online cars.
class TagSearch {
 public:
  // Appends every descendant of `parent` tagged `tag`, depth first in child order; `parent`
  // itself is not tested.
  static void CollectTagged(const Transform& parent, const std::string& tag, std::vector<Ref<GameObject>>& found);
  // Empties `found`, fills it from `root`'s descendants and returns the first (null if none).
  static GameObject* FindTagged(const GameObject& root, const std::string& tag,
                                       std::vector<Ref<GameObject>>& found);
};

}  // namespace pl::car
