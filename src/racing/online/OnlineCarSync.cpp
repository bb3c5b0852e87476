#include "racing/online/OnlineCarSync.h"

#include <algorithm>

#include "car/WheelMapController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/ChaseCamera.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"
#include "racing/GameUI.h"
#include "racing/online/OnlineNames.h"

namespace pl {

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

  FindPaint();
  SettingsStore& store = Prefs();
  carId = store.GetInt(keys::kSelectedCarId);
  my_wheel_id = store.GetInt(keys::kSelectedWheelsPrefix + std::to_string(carId));
  m_MyCarColor = SavedProgress(store).PaintOf(carId);
  if (currentPaintMaterial) currentPaintMaterial->SetColor("_Color", m_MyCarColor);

  if (NetworkView* view = view_.get()) {
    gameObject()->name += std::to_string(view->viewID());
    if (RoomClient* client = view->client()) client->AddListener(this);
  }

  drivingCanvas = engine().FindIncludingInactive(online::kDrivingCanvas);
  game_ui_minimap = drivingCanvas ? drivingCanvas->GetComponent<GameUI>() : nullptr;
  wheelMounting = car ? car->gameObject()->GetComponent<WheelMapController>() : nullptr;
}

void OnlineCarSync::OnDestroy() {
  // A copy taken away without its owner leaving (a lost link) must not leave its marker behind.
  if (!marker_owner_.empty())
    if (GameUI* ui = game_ui_minimap.get()) ui->DeleteMarker(marker_owner_);
  if (NetworkView* view = view_.get())
    if (RoomClient* client = view->client()) client->RemoveListener(this);
}

void OnlineCarSync::FindPaint() {
  paintMaterials.clear();
  currentPaintMaterial = nullptr;
  GameObject* bodyObject = FindTagged("ColorBody");
  paintedObject = bodyObject;
  MeshRenderer* renderer = bodyObject ? bodyObject->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;
  std::shared_ptr<Material> paint = paintMaterial;
  if (!paint && !renderer->sharedMaterials.empty()) paint = renderer->sharedMaterials.front();
  if (!paint) return;
  // The instances may exist already (another behaviour of the car asked first); names tell.
  std::string wanted = paint->name.ends_with(" (Instance)") ? paint->name : paint->name + " (Instance)";
  renderer->materials();
  paintMaterials = renderer->sharedMaterials;
  for (const std::shared_ptr<Material>& instance : paintMaterials)
    if (instance && instance->name == wanted) currentPaintMaterial = instance;
  if (!currentPaintMaterial)
    Log::Warning(gameObject()->name + ": the body has no \"" + wanted + "\" material; the car is not painted");
}

GameObject* OnlineCarSync::FindTagged(const std::string& _tag) {
  paintedParts.clear();
  CollectTagged(transform(), _tag);
  return paintedParts.empty() ? nullptr : paintedParts.front().get();
}

void OnlineCarSync::CollectTagged(Transform* parent, const std::string& _tag) {
  if (!parent) return;
  for (Transform* child : parent->children()) {
    if (child->gameObject()->CompareTag(_tag)) paintedParts.emplace_back(child->gameObject());
    CollectTagged(child, _tag);
  }
}

void OnlineCarSync::OnSerializeView(NetStream& stream, const NetMessageInfo& info) {
  if (stream.isWriting()) {
    CarController* car = carController.get();
    if (!car) return;
    stream.SendNext(car->gasInput);
    stream.SendNext(car->brakeInput);
    stream.SendNext(car->steerInput);
    stream.SendNext(car->handbrakeInput);
    stream.SendNext(car->boostInput);
    stream.SendNext(car->clutchInput);
    stream.SendNext(car->idleInput);
    stream.SendNext(int32_t{car->currentGear});
    stream.SendNext(int32_t{car->direction});
    stream.SendNext(car->changingGear);
    stream.SendNext(car->semiAutomaticGear);
    stream.SendNext(car->fuelInput);
    stream.SendNext(car->engineRunning);
    stream.SendNext(car->lowBeamHeadLightsOn);
    stream.SendNext(car->highBeamHeadLightsOn);
    stream.SendNext(static_cast<int32_t>(car->indicatorsOn));
    stream.SendNext(transform()->position());
    stream.SendNext(transform()->rotation());
    Rigidbody* body = rigid.get();
    stream.SendNext(body ? body->velocity() : Vec3(0.0f));
    stream.SendNext(Vec3(m_MyCarColor.r, m_MyCarColor.g, m_MyCarColor.b));
    stream.SendNext(int32_t{my_wheel_id});
    return;
  }
  // Reading stops at the first value of another type; what was read before it stays.
  int32_t indicators = 0;
  Vec3 paint(0.0f);
  if (!(stream.ReceiveNext(gasInput) && stream.ReceiveNext(brakeInput) && stream.ReceiveNext(steerInput) &&
        stream.ReceiveNext(handbrakeInput) && stream.ReceiveNext(boostInput) && stream.ReceiveNext(clutchInput) &&
        stream.ReceiveNext(idleInput) && stream.ReceiveNext(gear) && stream.ReceiveNext(direction) &&
        stream.ReceiveNext(changingGear) && stream.ReceiveNext(semiAutomaticGear) && stream.ReceiveNext(fuelInput) &&
        stream.ReceiveNext(engineRunning) && stream.ReceiveNext(lowBeamHeadLightsOn) &&
        stream.ReceiveNext(highBeamHeadLightsOn) && stream.ReceiveNext(indicators)))
    return;
  indicatorsOn = static_cast<IndicatorState>(std::clamp(indicators, 0, 3));
  if (!(stream.ReceiveNext(correctPlayerPos) && stream.ReceiveNext(correctPlayerRot) &&
        stream.ReceiveNext(currentVelocity) && stream.ReceiveNext(paint)))
    return;
  m_OtherCarColor = Color(paint.x, paint.y, paint.z, 1.0f);
  if (!stream.ReceiveNext(wheel_id)) return;
  updateTime = engine().time().time();
  has_snapshot_ = true;
  // States that carry the owner's send time are placed on its timeline; the others on their
  // arrival, which is all the plain stream tells.
  poses_.Push(info.stamped ? info.sentTime : updateTime, updateTime,
              PoseBuffer::Pose{correctPlayerPos, correctPlayerRot, currentVelocity});
}

void OnlineCarSync::FixedUpdate() {
  if (isMine() || !view_) return;
  CarController* car = carController.get();
  if (!car) return;
  car->externalController = true;
  if (has_snapshot_) FollowSnapshot();

  car->gasInput = gasInput;
  car->brakeInput = brakeInput;
  car->steerInput = steerInput;
  car->handbrakeInput = handbrakeInput;
  car->boostInput = boostInput;
  car->clutchInput = clutchInput;
  car->idleInput = idleInput;
  car->currentGear = gear;
  car->direction = direction;
  car->changingGear = changingGear;
  car->semiAutomaticGear = semiAutomaticGear;
  car->fuelInput = fuelInput;
  car->engineRunning = engineRunning;
  car->lowBeamHeadLightsOn = lowBeamHeadLightsOn;
  car->highBeamHeadLightsOn = highBeamHeadLightsOn;
  car->indicatorsOn = indicatorsOn;

  if (has_snapshot_) {
    if (currentPaintMaterial && paintedObject) currentPaintMaterial->SetColor("_Color", m_OtherCarColor);
    // Refitting rebuilds four wheel objects, so it happens only when the set changes.
    if (WheelMapController* fitter = wheelMounting.get(); fitter && wheel_id != fitted_wheel_id_) {
      fitter->ChangeWheels(wheel_id);
      fitted_wheel_id_ = wheel_id;
    }
  }
  if (GameUI* ui = game_ui_minimap.get()) {
    marker_owner_ = view_->owner().nickName;
    ui->SetMarker(transform(), marker_owner_);
  }
}

void OnlineCarSync::FollowSnapshot() {
  Transform* t = transform();
  auto drawn = poses_.Sample(engine().time().time());
  if (!drawn) return;
  Vec3 position = t->position();
  // A received rotation that is not a rotation (zero length) is not applied.
  float length = glm::length(drawn->rotation);
  Quat target = length > 1e-6f ? drawn->rotation / length : t->rotation();
  if (glm::distance(position, drawn->position) < kSnapDistance) {
    float k = Clamp01(engine().time().deltaTime() * kPullRate);
    t->SetPositionAndRotation(position + (drawn->position - position) * k, SlerpQuat(t->rotation(), target, k));
  } else {
    t->SetPositionAndRotation(drawn->position, target);
  }
}

void OnlineCarSync::OnPlayerLeftRoom(const NetPlayer& player) {
  if (GameUI* ui = game_ui_minimap.get()) ui->DeleteMarker(player.nickName);
}

}  // namespace pl
