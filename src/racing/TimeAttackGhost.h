#pragma once

#include <optional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "racing/GhostRecord.h"

namespace pl {

class TimeAttackRaceManager;
class Transform;

// The time attack's ghost: records the player's car at every fixed step while the clock runs,
// keeps the run under kStoreKey when it is the new best, and replays the stored best run on
// `ghostCar` (a model with no colliders, so it touches neither cars nor checkpoints) in step
// with the clock. A stored run that does not decode is dropped with a warning.
class TimeAttackGhost : public Behaviour {
  PL_BEHAVIOUR(TimeAttackGhost)
 public:
  static constexpr const char* kStoreKey = "mountain_ghost_run";

  Ref<TimeAttackRaceManager> manager;
  Ref<GameObject> ghostCar;  // shown only while a stored run plays
  Ref<Transform> player;     // the recorded car; the spawner's car when unset

  void Start() override;
  void FixedUpdate() override;

  // Called by the manager when the run ends; stores the recording when `best`.
  void RunFinished(float seconds, bool best);

  bool hasGhost() const { return best_.has_value(); }
  const GhostRecord& recording() const { return recording_; }

 private:
  Transform* Player();

  std::optional<GhostRecord> best_;
  GhostRecord recording_;
  float played_ = 0.0f;  // seconds of the stored run shown
  bool done_ = false;
};

}  // namespace pl
