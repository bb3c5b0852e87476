#include "racing/GameUISingle.h"

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"

namespace pl {

void GameUISingle::RequestBanner() {
  if (!requestBanner) return;
  if (AdsManager* ads = engine().FindObjectOfType<AdsManager>()) ads->RequestBannerTop();
}

void GameUISingle::SwitchForBigMap(bool active) {
  if (chaseCamera) chaseCamera->enabled = !active;
}

}  // namespace pl
