#pragma once

#include "racing/GameUIBase.h"

namespace pl {

// The driving HUD of the networked map: the other players' cars place their markers on it,
// the tachometer panel gives way to the big map, and the top banner is always asked for.
class GameUI : public GameUIBase {
  PL_BEHAVIOUR(GameUI)
 public:
  static void Bind(Registry& r) { BindCommon<GameUI>(r); }

 protected:
  void RequestBanner() override;
  void SwitchForBigMap(bool) override {}
  void AfterMapPanels(bool active) override;
};

}  // namespace pl
