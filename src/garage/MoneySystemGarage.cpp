#include "garage/MoneySystemGarage.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "garage/UIController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {
namespace {

constexpr const char* kGarageScene = "Garage";

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

void MoneySystemGarage::Bind(Registry& r) {
  r.Bind("AddMoney", &MoneySystemGarage::AddMoney);
  r.Bind("RemoveMoney", &MoneySystemGarage::RemoveMoney);
}

void MoneySystemGarage::Start() {
  money = Prefs().GetInt(keys::kMoney);
  ShowGarageCurrentSum();
}

void MoneySystemGarage::AddMoney(int sum) {
  money = ClampToInt(std::int64_t{Prefs().GetInt(keys::kMoney)} + sum);
  StoreMoney();
}

bool MoneySystemGarage::RemoveMoney(int sum) {
  money = Prefs().GetInt(keys::kMoney);
  std::int64_t left = std::int64_t{money} - sum;
  if (left < 0) {
    AudioSystem::PlayInterface("refuse");
    if (UIController* ui = screens.get()) ui->ShowNoMoney();
    return false;
  }
  money = ClampToInt(left);
  StoreMoney();
  return true;
}

void MoneySystemGarage::StoreMoney() {
  Prefs().SetInt(keys::kMoney, money);
  if (engine().scenes().activeSceneName() == kGarageScene) ShowGarageCurrentSum();
}

void MoneySystemGarage::ShowGarageCurrentSum() {
  if (Text* label = GetComponent<Text>()) label->text = std::to_string(money);
}

}  // namespace pl
