#include "racing/TimeAtackCheckPoint.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "racing/CheckPointScript.h"
#include "racing/TimeAtackRacemanager.h"

namespace pl {

void TimeAtackCheckPoint::Bind(Registry& r) {
  r.Bind("SetHitFalse", &TimeAtackCheckPoint::SetHitFalse);
  r.Bind("GetHit", &TimeAtackCheckPoint::GetHit);
}

void TimeAtackCheckPoint::Start() {
  if (GameObject* go = engine().Find(TimeAtackRacemanager::kObjectName)) rm = go->GetComponent<TimeAtackRacemanager>();
  if (!rm) Log::Error("Time-attack checkpoint " + std::to_string(id) + " found no RaceManager; the scene needs one");
}

void TimeAtackCheckPoint::OnTriggerEnter(Collider* other) {
  TimeAtackRacemanager* manager = rm.get();
  if (!manager || !other || hit || other->gameObject()->name == CheckPointScript::kOpponentCollider) return;
  // A checkpoint entered out of order stays open, so the run can still be finished in order.
  hit = manager->HitCheckPoint(id);
}

}  // namespace pl
