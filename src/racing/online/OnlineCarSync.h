#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/net/CarObserver.h"
#include "racing/online/PoseBuffer.h"

namespace pl {

class CarController;
class ChaseCamera;
class NetworkView;
class Rigidbody;

// On every networked car of the online map, beside its OnlineCarLook and OnlineCarMarker. The
// owner's copy drives and sends its controls, pose and velocity; every other copy drives itself
// with the received controls and is pulled toward the received poses as a short buffer draws
// them (snapped when 15 m or more away). Only the owner's copy shows its chase camera.
class OnlineCarSync : public Behaviour, public CarObserver {
  PL_BEHAVIOUR(OnlineCarSync)
 public:
  // At or past this distance from the received position a copy jumps onto it.
  static constexpr float kSnapDistance = 15.0f;
  // The pull toward the received pose per physics step: this times the step, at most 1.
  static constexpr float kPullRate = 5.0f;

  Ref<CarController> carController;
  Ref<Rigidbody> rigid;
  Ref<ChaseCamera> ownCamera;  // shown only on the owner's copy

  double updateTime = 0.0;  // game time of the last state received

  void Awake() override;
  void FixedUpdate() override;

  void WriteCarState(CarSnapshot& car) override;
  void ReadCarState(const CarSnapshot& car, const NetMessageInfo& info) override;

  bool isMine() const;
  // True once a state of the owner's car has arrived.
  bool hasSnapshot() const { return has_snapshot_; }
  // The owner's latest state; its controls drive this copy.
  const CarSnapshot& received() const { return received_; }
  // The received poses this copy is drawn from.
  const PoseBuffer& poses() const { return poses_; }

 private:
  void FollowSnapshot();
  Ref<NetworkView> view_;
  bool has_snapshot_ = false;
  CarSnapshot received_;
  PoseBuffer poses_;
};

}  // namespace pl
