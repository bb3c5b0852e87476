#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class TimeAttackRaceManager;

// One checkpoint trigger volume of a time attack. It reports the player until the manager
// accepts it; the opponent's "ColliderAI" is ignored.
class TimeAttackCheckpoint : public Behaviour {
  PL_BEHAVIOUR(TimeAttackCheckpoint)
 public:
  static void Bind(Registry& r);

  int id = 0;  // 0 for the start, then 1, 2, ... to N-1 along the route
  bool hit = false;  // the manager accepted this checkpoint
  Ref<TimeAttackRaceManager> rm;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;

  void SetHitFalse() { hit = false; }
  bool GetHit() { return hit; }
};

}  // namespace pl
