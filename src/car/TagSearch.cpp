/*
 * Collects tagged objects below a transform into the caller's list. The recursive walk only
 * appends, so the lookup clears the list first; otherwise an older result could be returned as the
 * first match.
 */
#include "car/TagSearch.h"

namespace pl::car {

void TagSearch::GetChildObject(const Transform& parent, const std::string& tag, std::vector<Ref<GameObject>>& found) {
  for (Transform* child : parent.children()) {
    if (child->gameObject()->CompareTag(tag)) found.emplace_back(child->gameObject());
    // The walk goes on below a match too, so nested tagged objects are also found.
    GetChildObject(*child, tag, found);
  }
}

GameObject* TagSearch::FindObjectwithTag(const GameObject& root, const std::string& tag,
                                         std::vector<Ref<GameObject>>& found) {
  found.clear();
  GetChildObject(*root.transform(), tag, found);
  return found.empty() ? nullptr : found.front().get();
}

}  // namespace pl::car
