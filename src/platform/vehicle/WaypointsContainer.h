#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace pl {

class Transform;

// An ordered list of waypoints for a driver to follow; when none are set it takes its
// children in order.
class WaypointsContainer : public Behaviour {
  PL_BEHAVIOUR(WaypointsContainer)
 public:
  std::vector<Ref<Transform>> waypoints;

  // The waypoints that still exist, in order.
  std::vector<Transform*> GetWaypoints() const;
  void Awake() override;
};

}  // namespace pl
