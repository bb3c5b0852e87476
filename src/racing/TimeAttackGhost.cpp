/*
 * Records the player's car and replays the stored best run, both only while the manager's isCount
 * is set. Start decodes the stored run and parks the ghost at its first pose, FixedUpdate adds a
 * pose and moves the ghost, and RunFinished ends both. best_ keeps the run loaded at the start,
 * even after a better one is saved.
 */
#include "racing/TimeAttackGhost.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/CarController.h"
#include "progress/Prefs.h"
#include "racing/SpawnSinglePlayer.h"
#include "racing/TimeAttackRaceManager.h"

namespace pl {

void TimeAttackGhost::Start() {
  SetShown(ghostCar, false);
  const std::string text = Prefs().GetString(kStoreKey);
  if (text.empty()) return;
  std::string error;
  best_ = GhostRecord::Decode(text, &error);
  if (!best_) {
    Log::Warning("The stored ghost run (\"" + std::string(kStoreKey) + "\") is dropped: " + error);
    return;
  }
  if (GameObject* ghost = ghostCar.get()) {
    const GhostPose start = best_->At(0.0f);
    ghost->transform()->SetPositionAndRotation(start.position, start.rotation);
    ghost->SetActive(true);
  }
}

Transform* TimeAttackGhost::Player() {
  if (Transform* t = player.get()) return t;
  // The car found is cached in player, so this search repeats only while no car is held.
  if (auto* spawner = engine().FindObjectOfType<SpawnSinglePlayer>())
    if (CarController* car = spawner->spawnedCar.get()) player = car->transform();
  return player.get();
}

void TimeAttackGhost::FixedUpdate() {
  TimeAttackRaceManager* rm = manager.get();
  if (!rm || done_ || !rm->isCount) return;
  const float step = engine().time().fixedDeltaTime;
  // At kMaxPoses the recording stops growing, but the replay below continues.
  if (Transform* car = Player(); car && recording_.poses.size() < GhostRecord::kMaxPoses) {
    recording_.stepSeconds = step;
    recording_.poses.push_back({car->position(), car->rotation()});
  }
  if (!best_) return;
  GameObject* ghost = ghostCar.get();
  if (!ghost) return;
  // Sampled before played_ advances, so the first counted step shows time 0.
  const GhostPose pose = best_->At(played_);
  played_ += step;
  // The ghost lingers 2 s past its run: a 60 s run is hidden once played_ exceeds 62.
  ghost->SetActive(played_ <= best_->runSeconds + 2.0f);
  ghost->transform()->SetPositionAndRotation(pose.position, pose.rotation);
}

void TimeAttackGhost::RunFinished(float seconds, bool best) {
  done_ = true;
  if (!best || recording_.poses.empty()) return;
  recording_.runSeconds = seconds;
  Prefs().SetString(kStoreKey, recording_.Encode());
}

}  // namespace pl
