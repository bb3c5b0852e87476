#include "racing/online/OnlineCarSync.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"

namespace pl {
namespace {

void TakeControls(const CarController& from, CarSnapshot& to) {
  to.gas = from.gasInput;
  to.brake = from.brakeInput;
  to.steer = from.steerInput;
  to.handbrake = from.handbrakeInput;
  to.boost = from.boostInput;
  to.clutch = from.clutchInput;
  to.idle = from.idleInput;
  to.gear = from.currentGear;
  to.direction = from.direction;
  to.changingGear = from.changingGear;
  to.semiAutomaticGear = from.semiAutomaticGear;
  to.fuel = from.fuelInput;
  to.engineRunning = from.engineRunning;
  to.lowBeam = from.lowBeamHeadLightsOn;
  to.highBeam = from.highBeamHeadLightsOn;
  to.indicators = static_cast<int32_t>(from.indicatorsOn);
}

void ApplyControls(const CarSnapshot& from, CarController& to) {
  to.gasInput = from.gas;
  to.brakeInput = from.brake;
  to.steerInput = from.steer;
  to.handbrakeInput = from.handbrake;
  to.boostInput = from.boost;
  to.clutchInput = from.clutch;
  to.idleInput = from.idle;
  to.currentGear = from.gear;
  to.direction = from.direction;
  to.changingGear = from.changingGear;
  to.semiAutomaticGear = from.semiAutomaticGear;
  to.fuelInput = from.fuel;
  to.engineRunning = from.engineRunning;
  to.lowBeamHeadLightsOn = from.lowBeam;
  to.highBeamHeadLightsOn = from.highBeam;
  to.indicatorsOn = static_cast<IndicatorState>(std::clamp(from.indicators, 0, 3));
}

}  // namespace

// A car without a view counts as not owned, so Awake gives it neither camera nor control.
bool OnlineCarSync::isMine() const {
  NetworkView* view = view_.get();
  return view && view->isMine();
}

void OnlineCarSync::Awake() {
  view_ = GetComponent<NetworkView>();
  if (!view_) Log::Error(gameObject()->name + ": OnlineCarSync needs a networked object made by the room client");

  CarController* car = GetComponent<CarController>();
  if (!car) car = gameObject()->GetComponentInChildren<CarController>(true);
  carController = car;
  Rigidbody* body = GetComponent<Rigidbody>();
  if (!body && car) body = car->body();
  rigid = body;
  ownCamera = gameObject()->GetComponentInChildren<ChaseCamera>(true);

  bool mine = isMine();
  if (ChaseCamera* camera = ownCamera.get()) {
    // A camera on the car's root object cannot be hidden without hiding the car.
    if (camera->gameObject() == gameObject()) camera->SetEnabled(mine);
    else camera->gameObject()->SetActive(mine);
  }
  if (car) car->canControl = mine;
  if (NetworkView* view = view_.get()) gameObject()->name += std::to_string(view->viewID());
}

void OnlineCarSync::WriteCarState(CarSnapshot& state) {
  CarController* car = carController.get();
  if (car) TakeControls(*car, state);
  state.position = transform()->position();
  state.rotation = transform()->rotation();
  Rigidbody* body = rigid.get();
  state.velocity = body ? body->velocity() : Vec3(0.0f);
}

void OnlineCarSync::ReadCarState(const CarSnapshot& state, const NetMessageInfo& info) {
  received_ = state;
  updateTime = engine().time().time();
  has_snapshot_ = true;
  // States that carry the owner's send time are placed on its timeline; the others on their
  // arrival, which is all the plain stream tells.
  poses_.Push(info.stamped ? info.sentTime : updateTime, updateTime,
              PoseBuffer::Pose{state.position, state.rotation, state.velocity});
}

void OnlineCarSync::FixedUpdate() {
  if (isMine() || !view_) return;
  CarController* car = carController.get();
  if (!car) return;
  car->externalController = true;
  if (has_snapshot_) FollowSnapshot();
  ApplyControls(received_, *car);  // before the first state, a car standing still
}

// Moves the copy part of the way to the buffered pose on each fixed step, which smooths out uneven
// arrivals. A gap of kSnapDistance or more is closed in one jump instead of a long slide.
void OnlineCarSync::FollowSnapshot() {
  Transform* t = transform();
  auto drawn = poses_.Sample(engine().time().time());
  if (!drawn) return;
  Vec3 position = t->position();
  // A received rotation that is not a rotation (zero length) is not applied.
  float length = glm::length(drawn->rotation);
  // Dividing by a length near zero would give NaN, so the car keeps its present rotation in that
  // case.
  Quat target = length > 1e-6f ? drawn->rotation / length : t->rotation();
  if (glm::distance(position, drawn->position) < kSnapDistance) {
    // The clamp keeps a long step from overshooting the target. With k = 0.1 and a gap of 2 m the
    // car moves 0.2 m, then 0.18 m on the next step if the target stands still.
    float k = Clamp01(engine().time().deltaTime() * kPullRate);
    t->SetPositionAndRotation(position + (drawn->position - position) * k, SlerpQuat(t->rotation(), target, k));
  } else {
    t->SetPositionAndRotation(drawn->position, target);
  }
}

}  // namespace pl
