#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/net/RoomListener.h"

namespace pl {

class GameUI;
class NetworkView;

// Keeps the owner's name marker on the map HUD over every copy of another player's car. The
// marker goes when the owner leaves the room or the copy is taken away.
class OnlineCarMarker : public Behaviour, public RoomListener {
  PL_BEHAVIOUR(OnlineCarMarker)
 public:
  Ref<GameObject> drivingCanvas;
  Ref<GameUI> hud;  // the driving canvas's map HUD

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void OnPlayerLeftRoom(const NetPlayer& player) override;

 private:
  Ref<NetworkView> view_;
  // The owner's name the marker of this copy carries.
  std::string marker_owner_;
};

}  // namespace pl
