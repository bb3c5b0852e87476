#include "car/TagSearch.h"

namespace pl::car {

void TagSearch::CollectTagged(const Transform& parent, const std::string& tag, std::vector<Ref<GameObject>>& found) {
  for (Transform* child : parent.children()) {
    if (child->gameObject()->CompareTag(tag)) found.emplace_back(child->gameObject());
    CollectTagged(*child, tag, found);
  }
}

GameObject* TagSearch::FindTagged(const GameObject& root, const std::string& tag,
                                         std::vector<Ref<GameObject>>& found) {
  found.clear();
  CollectTagged(*root.transform(), tag, found);
  return found.empty() ? nullptr : found.front().get();
}

}  // namespace pl::car
