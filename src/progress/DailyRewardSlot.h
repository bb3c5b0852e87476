#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace pl {

// One day slot of the daily bonus panel; its object's image shows the slot's state.
class DailyRewardSlot : public Behaviour {
  PL_BEHAVIOUR(DailyRewardSlot)
 public:
  // Not consulted.
  int state = 1;
  // The "claimed" mark.
  Ref<GameObject> check;
  // What this slot pays.
  int money = 0;
  Ref<Text> timer;
  // The claim button; its press calls GetReward.
  Ref<GameObject> claim;

  static void Bind(Registry& r);

  // 3 claimed in this cycle, 2 counting down, anything else still to come.
  void ChangeState(int i);
  // The countdown label: "Daily Bonus: " + time.
  void SetTime(std::string time);
  // Shows the claim button in place of the countdown.
  void SetGetButton();
  // Pays this slot into the scene's wallet, stores the claim, refreshes the cycle, schedules
  // the next reward's notification for 24 hours later and closes the panel. Without a wallet
  // in the scene nothing happens.
  void GetReward();

  static constexpr const char* kNotificationTitle = "Daily Reward Available";
  static constexpr const char* kNotificationMessage = "Come and take it! Thank you for playing.";
  static constexpr int kNotificationDelaySeconds = 86400;
};

}  // namespace pl
