#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class RaceManager;

// One checkpoint trigger volume of a circuit: reports the player once per lap, and the
// opponent (its "ColliderAI") at every entry.
class RaceCheckpoint : public Behaviour {
  PL_BEHAVIOUR(RaceCheckpoint)
 public:
  static constexpr const char* kOpponentCollider = "ColliderAI";
  static void Bind(Registry& r);

  int id = 0;  // 0 is the start/finish line; the ids of a circuit run 0 to N-1
  bool hit = false;  // the player was counted here in the current lap
  Ref<RaceManager> rm;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;

  void SetHitFalse() { hit = false; }
  bool GetHit() { return hit; }
};

}  // namespace pl
