#include "racing/online/OnlineCarMarker.h"

#include "platform/engine/Engine.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "racing/GameUI.h"
#include "racing/online/OnlineNames.h"

namespace pl {

void OnlineCarMarker::Awake() {
  view_ = GetComponent<NetworkView>();
  if (NetworkView* view = view_.get())
    if (RoomClient* client = view->client()) client->AddListener(this);
  drivingCanvas = engine().FindIncludingInactive(online::kDrivingCanvas);
  hud = drivingCanvas ? drivingCanvas->GetComponent<GameUI>() : nullptr;
}

void OnlineCarMarker::OnDestroy() {
  // A copy taken away without its owner leaving (a lost link) must not leave its marker behind.
  if (!marker_owner_.empty())
    if (GameUI* ui = hud.get()) ui->DeleteMarker(marker_owner_);
  if (NetworkView* view = view_.get())
    if (RoomClient* client = view->client()) client->RemoveListener(this);
}

void OnlineCarMarker::FixedUpdate() {
  NetworkView* view = view_.get();
  GameUI* ui = hud.get();
  if (!view || view->isMine() || !ui) return;
  marker_owner_ = view->owner().nickName;
  ui->SetMarker(transform(), marker_owner_);
}

void OnlineCarMarker::OnPlayerLeftRoom(const NetPlayer& player) {
  if (GameUI* ui = hud.get()) ui->DeleteMarker(player.nickName);
}

}  // namespace pl
