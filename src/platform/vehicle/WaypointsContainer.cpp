/*
 * Fills an empty waypoint list from the object's children on Awake; GetWaypoints later skips
 * references whose target no longer exists.
 */
#include "platform/vehicle/WaypointsContainer.h"

#include "platform/engine/GameObject.h"

namespace pl {

void WaypointsContainer::Awake() {
  if (!waypoints.empty()) return;
  for (Transform* child : transform()->children()) waypoints.emplace_back(child);
}

std::vector<Transform*> WaypointsContainer::GetWaypoints() const {
  std::vector<Transform*> out;
  for (const auto& w : waypoints)
    if (Transform* t = w.get()) out.push_back(t);
  return out;
}

}  // namespace pl
