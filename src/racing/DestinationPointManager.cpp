/*
 * Offers a race when a collider enters the point's trigger and withdraws it when one leaves.
 * Showing the dialog attaches the button handlers, hiding it removes them, and StartRace leads to
 * the race's map. Apart from that, Update turns the sign and the map icon each frame.
 */
#include "racing/DestinationPointManager.h"

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/ChaseCamera.h"
#include "shell/loading/TransitionLoader.h"

namespace pl {

void DestinationPointManager::Bind(Registry& r) {
  r.Bind("ShowDialogBox", &DestinationPointManager::ShowDialogBox);
  r.Bind("HideDialogBox", &DestinationPointManager::HideDialogBox);
  r.Bind("StartRace", &DestinationPointManager::StartRace);
}

void DestinationPointManager::Start() {
  Engine& e = engine();
  // These lookups by name happen once, so the camera and the player's icon must exist by now. A
  // missing one stops only the part of Update that needs it.
  chaseCameraObject = e.Find(ChaseCamera::kObjectName);
  if (!chaseCameraObject) Log::Warning("Destination point " + gameObject()->name + " finds no chase camera; its sign stays as placed");
  mapIcon = transform()->Find(kMapIconName);
  GameObject* icon = e.Find(kPlayerIconName);
  playerIcon = icon ? icon->transform() : nullptr;
}

void DestinationPointManager::Update() {
  if (raceType && chaseCameraObject) {
    Transform* camera = chaseCameraObject->transform();
    raceType->transform()->LookAt(camera->position(), camera->up());
  }
  if (playerIcon) ActualizeIconRotation();
}

// Update tests playerIcon before calling; it is used here without a check.
void DestinationPointManager::ActualizeIconRotation() {
  if (mapIcon) mapIcon->SetRotation(playerIcon->rotation());
}

void DestinationPointManager::OnTriggerEnter(Collider*) { ShowDialogBox(); }

void DestinationPointManager::OnTriggerExit(Collider*) { HideDialogBox(); }

void DestinationPointManager::ShowDialogBox() {
  // Without race data the dialog still opens with whatever texts it had, and StartRace then only
  // logs a warning.
  if (destinationPointObj) {
    if (raceTitle) raceTitle->text = destinationPointObj->name;
    if (raceDescription) raceDescription->text = destinationPointObj->description;
  }
  if (racePanel) racePanel->SetActive(true);
  // The handlers hold a handle, not the point itself: the dialog may outlive a point.
  Ref<DestinationPointManager> self(this);
  if (race) race->onClick.AddListener([self] {
    if (self) self->StartRace();
  });
  if (cancel) cancel->onClick.AddListener([self] {
    if (self) self->HideDialogBox();
  });
}

void DestinationPointManager::HideDialogBox() {
  if (racePanel) racePanel->SetActive(false);
  // Points may share these buttons, so a handler left behind would start this race from another
  // point's dialog. The call clears the handlers of other points as well.
  if (race) race->onClick.RemoveAllListeners();
  if (cancel) cancel->onClick.RemoveAllListeners();
}

void DestinationPointManager::StartRace() {
  if (!destinationPointObj) {
    Log::Warning("Destination point " + gameObject()->name + " has no race to start");
    return;
  }
  // The ads manager is searched for rather than required, so a map without one can still start its
  // race.
  if (AdsManager* ads = engine().FindObjectOfType<AdsManager>()) ads->DestroyBannerTop();
  TransitionLoader::Instance()->LoadLevel(destinationPointObj->mapName, false, TransitionLoader::kLoadScreen);
}

}  // namespace pl
