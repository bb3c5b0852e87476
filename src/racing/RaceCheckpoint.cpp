/*
 * Passes trigger entries on to the scene's race manager. `hit` blocks repeat reports of the player
 * until the manager calls SetHitFalse on its checkpoints as a lap completes.
 */
#include "racing/RaceCheckpoint.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "racing/RaceManager.h"

namespace pl {

void RaceCheckpoint::Bind(Registry& r) {
  r.Bind("SetHitFalse", &RaceCheckpoint::SetHitFalse);
  r.Bind("GetHit", &RaceCheckpoint::GetHit);
}

void RaceCheckpoint::Start() {
  if (GameObject* go = engine().Find(RaceManager::kObjectName)) rm = go->GetComponent<RaceManager>();
  if (!rm) Log::Error("Checkpoint " + std::to_string(id) + " found no RaceManager; the scene needs one");
}

void RaceCheckpoint::OnTriggerEnter(Collider* other) {
  RaceManager* manager = rm.get();
  if (!manager || !other) return;
  // The opponent is told apart by the collider's object name; other colliders count as the player.
  if (other->gameObject()->name == kOpponentCollider) {
    manager->AIHit(id);
  } else if (!hit) {
    hit = true;
    manager->HitCheckPoint(id);
  }
}

}  // namespace pl
