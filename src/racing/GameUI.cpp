/*
 * Fills two hooks of the base HUD: one asks for the top banner, the other hides the tachometer as
 * the big map opens and shows it again as it closes.
 */
#include "racing/GameUI.h"

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"

namespace pl {

void GameUI::RequestBanner() { AdsManager::Instance()->RequestBannerTop(); }

void GameUI::AfterMapPanels(bool active) {
  if (panels.tachometer) panels.tachometer->SetActive(!active);
}

}  // namespace pl
