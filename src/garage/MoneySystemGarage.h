#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "progress/Wallet.h"

namespace pl {

class UIController;

// The garage wallet on the balance label's object (its Text shows the balance). The stored
// "money" is the authority: every change reads it first and writes the result back at once.
class MoneySystemGarage : public Wallet {
  PL_BEHAVIOUR(MoneySystemGarage)
 public:
  // The garage screens, whose no-money panel a refused spend toggles.
  Ref<UIController> screens;
  // The balance as last read or written here.
  int money = 0;

  static void Bind(Registry& r);

  void Start() override;

  void AddMoney(int sum) override;
  // Spends `sum` when the stored balance covers it; otherwise toggles the no-money panel,
  // writes nothing and returns false.
  bool RemoveMoney(int sum);

 private:
  void StoreMoney();
  void ShowGarageCurrentSum();
};

}  // namespace pl
