#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

// The garage screens' modal panels and the achievements button.
class UIController : public Behaviour {
  PL_BEHAVIOUR(UIController)
 public:
  Ref<GameObject> dailyBonus;
  Ref<GameObject> iapPanel;
  Ref<GameObject> noMoney;

  static void Bind(Registry& r) {
    r.Bind("ShowDaily", &UIController::ShowDaily);
    r.Bind("ShowIAP", &UIController::ShowIAP);
    r.Bind("ShowNoMoney", &UIController::ShowNoMoney);
    r.Bind("OpenAchievements", &UIController::OpenAchievements);
  }

  // Each toggles its panel: shown becomes hidden and hidden becomes shown.
  void ShowDaily();
  void ShowIAP();
  void ShowNoMoney();
  // Shows the game service's achievements screen while the player is signed in.
  void OpenAchievements();
};

}  // namespace pl
