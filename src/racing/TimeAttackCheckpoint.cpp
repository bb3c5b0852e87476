#include "racing/TimeAttackCheckpoint.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "racing/RaceCheckpoint.h"
#include "racing/TimeAttackRaceManager.h"

namespace pl {

void TimeAttackCheckpoint::Bind(Registry& r) {
  r.Bind("SetHitFalse", &TimeAttackCheckpoint::SetHitFalse);
  r.Bind("GetHit", &TimeAttackCheckpoint::GetHit);
}

void TimeAttackCheckpoint::Start() {
  if (GameObject* go = engine().Find(TimeAttackRaceManager::kObjectName)) rm = go->GetComponent<TimeAttackRaceManager>();
  if (!rm) Log::Error("Time-attack checkpoint " + std::to_string(id) + " found no RaceManager; the scene needs one");
}

void TimeAttackCheckpoint::OnTriggerEnter(Collider* other) {
  TimeAttackRaceManager* manager = rm.get();
  if (!manager || !other || hit || other->gameObject()->name == RaceCheckpoint::kOpponentCollider) return;
  // A checkpoint entered out of order stays open, so the run can still be finished in order.
  hit = manager->HitCheckPoint(id);
}

}  // namespace pl
