#pragma once

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "racing/DestinationPointObj.h"

namespace pl {

class Button;
class Text;
class Transform;

// A race entry on a free-roam map: its trigger volume opens the race dialog, its sign faces
// the chase camera and its mini-map icon turns with the player's icon.
class DestinationPointManager : public Behaviour {
  PL_BEHAVIOUR(DestinationPointManager)
 public:
  static constexpr const char* kMapIconName = "RaceMinimapIcon";
  static constexpr const char* kPlayerIconName = "PlayerIcon(Clone)";

  static void Bind(Registry& r);

  std::shared_ptr<const DestinationPointObj> destinationPointObj;
  // The dialog; several points of a map may share it.
  Ref<GameObject> racePanel;
  Ref<Text> raceTitle;
  Ref<Text> raceDescription;
  Ref<Button> race;
  Ref<Button> cancel;
  // The sign above the point.
  Ref<GameObject> raceType;

  Ref<GameObject> chaseCameraObject;
  Ref<Transform> mapIcon;
  Ref<Transform> playerIcon;

  // Fills the dialog with this point's race, shows it and hooks its buttons to this point.
  void ShowDialogBox();
  // Hides the dialog and drops every run-time click handler of its buttons.
  void HideDialogBox();
  // Leaves the map for this point's race through the loading scene.
  void StartRace();

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 private:
  void ActualizeIconRotation();
};

}  // namespace pl
