#pragma once

#include "platform/engine/Behaviour.h"

namespace pl {

// The scene's wallet, which payouts such as the daily reward go into; the garage's balance
// label is one. The stored "money" stays the authority.
class Wallet : public Behaviour {
 public:
  virtual void AddMoney(int sum) = 0;
};

}  // namespace pl
