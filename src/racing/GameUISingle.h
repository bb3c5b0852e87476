#pragma once

#include "platform/engine/Ref.h"
#include "racing/GameUIBase.h"

namespace pl {

class Camera;

// The driving HUD of the single-player maps and races. The chase camera is switched off while
// the big map shows; the top banner is asked for only when the ads manager exists and
// `requestBanner` is on (races run without one).
class GameUISingle : public GameUIBase {
  PL_BEHAVIOUR(GameUISingle)
 public:
  static void Bind(Registry& r) { BindCommon<GameUISingle>(r); }

  // The vehicle package's chase camera component.
  Ref<Camera> chaseCamera;
  bool requestBanner = true;

 protected:
  void RequestBanner() override;
  void SwitchForBigMap(bool active) override;
  void AfterMapPanels(bool) override {}
};

}  // namespace pl
