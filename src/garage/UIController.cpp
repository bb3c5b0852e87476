#include "garage/UIController.h"

#include "platform/engine/Engine.h"
#include "platform/services/GameServices.h"

namespace pl {
namespace {

void Toggle(const Ref<GameObject>& panel) {
  if (GameObject* go = panel.get()) go->SetActive(!go->activeSelf());
}

}  // namespace

void UIController::ShowDaily() { Toggle(dailyBonus); }

void UIController::ShowIAP() { Toggle(iapPanel); }

void UIController::ShowNoMoney() { Toggle(noMoney); }

void UIController::OpenAchievements() {
  auto* services = engine().Service<services::GameServices>();
  if (services && services->IsAuthenticated()) services->ShowAchievementsUI();
}

}  // namespace pl
