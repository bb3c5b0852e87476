#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

// The garage wallet on the balance label's object (its Text shows the balance). The stored
// "money" is the authority: every change reads it first and writes the result back at once.
class MoneySystemGarage : public Behaviour {
  PL_BEHAVIOUR(MoneySystemGarage)
 public:
  // The garage screens controller; its "ShowNoMoney" toggles the no-money panel.
  Ref<Behaviour> screens;
  // The balance as last read or written here.
  int money = 0;

  static void Bind(Registry& r);

  void Start() override;

  void AddMoney(int sum);
  // Spends `sum` when the stored balance covers it; otherwise toggles the no-money panel,
  // writes nothing and returns false.
  bool RemoveMoney(int sum);

 private:
  void StoreMoney();
  void ShowGarageCurrentSum();
};

}  // namespace pl
