#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/graphics/Material.h"
#include "platform/net/NetObserver.h"
#include "platform/net/RoomListener.h"
#include "platform/vehicle/IndicatorState.h"
#include "racing/online/PoseBuffer.h"

namespace pl {

class CarController;
class ChaseCamera;
class GameUI;
class NetworkView;
class Rigidbody;
class WheelMapController;

// On every networked car of the online map. The owner's copy sends the car's controls, pose,
// velocity, paint and wheel set; every other copy drives itself with the received controls,
// is pulled toward the received poses as a short buffer draws them (snapped when 15 m or more
// away), takes the paint and wheels, and keeps its owner's name marker on the map HUD.
class OnlineCarSync : public Behaviour, public NetObserver, public RoomListener {
  PL_BEHAVIOUR(OnlineCarSync)
 public:
  // At or past this distance from the received position a copy jumps onto it.
  static constexpr float kSnapDistance = 15.0f;
  // The pull toward the received pose per physics step: this times the step, at most 1.
  static constexpr float kPullRate = 5.0f;

  Ref<CarController> carController;
  Ref<Rigidbody> rigid;
  Ref<ChaseCamera> ownCamera;  // shown only on the owner's copy

  Vec3 correctPlayerPos{0.0f};
  Quat correctPlayerRot{0.0f, 0.0f, 0.0f, 0.0f};
  Vec3 currentVelocity{0.0f};
  double updateTime = 0.0;  // game time of the last snapshot

  float gasInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0, boostInput = 0, clutchInput = 0,
        idleInput = 0;
  int gear = 0;
  int direction = 1;
  bool changingGear = false, semiAutomaticGear = false;
  float fuelInput = 1;
  bool engineRunning = false, lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
  IndicatorState indicatorsOn = IndicatorState::Off;

  // The paint material the body was built with; when not set, the body's first material.
  std::shared_ptr<Material> paintMaterial;
  Color m_MyCarColor;
  Color m_OtherCarColor{0, 0, 0, 0};
  std::vector<Ref<GameObject>> paintedParts;
  Ref<GameObject> paintedObject;
  std::vector<std::shared_ptr<Material>> paintMaterials;
  std::shared_ptr<Material> currentPaintMaterial;

  int carId = 0;
  int my_wheel_id = 0;
  int wheel_id = 0;
  Ref<WheelMapController> wheelMounting;
  Ref<GameObject> drivingCanvas;
  Ref<GameUI> game_ui_minimap;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  // Writes or reads the 21 snapshot values, in their fixed order.
  void OnSerializeView(NetStream& stream, const NetMessageInfo& info) override;
  void OnPlayerLeftRoom(const NetPlayer& player) override;

  // The first descendant tagged `_tag`; every one found is left in paintedParts.
  GameObject* FindTagged(const std::string& _tag);
  void CollectTagged(Transform* parent, const std::string& _tag);

  bool isMine() const;
  // True once a snapshot of the owner has arrived.
  bool hasSnapshot() const { return has_snapshot_; }
  // The received poses this copy is drawn from.
  const PoseBuffer& poses() const { return poses_; }

 private:
  void FindPaint();
  void FollowSnapshot();
  Ref<NetworkView> view_;
  bool has_snapshot_ = false;
  PoseBuffer poses_;
  int fitted_wheel_id_ = -1;
  // The owner's name the map marker of this copy carries; the marker goes with the copy.
  std::string marker_owner_;
};

}  // namespace pl
