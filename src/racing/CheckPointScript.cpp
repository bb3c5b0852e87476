/*
 * Tells the race manager, found by name in Start, when something enters the checkpoint's trigger.
 * The opponent's collider is reported on every entry; any other collider is reported once and then
 * ignored while the hit flag stays set.
 */
#include "racing/CheckPointScript.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "racing/RaceManager.h"

namespace pl {

void CheckPointScript::Bind(Registry& r) {
  r.Bind("SetHitFalse", &CheckPointScript::SetHitFalse);
  r.Bind("GetHit", &CheckPointScript::GetHit);
}

void CheckPointScript::Start() {
  if (GameObject* go = engine().Find(RaceManager::kObjectName)) rm = go->GetComponent<RaceManager>();
  if (!rm) Log::Error("Checkpoint " + std::to_string(id) + " found no RaceManager; the scene needs one");
}

void CheckPointScript::OnTriggerEnter(Collider* other) {
  RaceManager* manager = rm.get();
  if (!manager || !other) return;
  if (other->gameObject()->name == kOpponentCollider) {
    manager->AIHit(id);
  } else if (!hit) {
    // Set before the call, so the manager already sees this checkpoint as hit.
    hit = true;
    manager->HitCheckPoint(id);
  }
}

}  // namespace pl
