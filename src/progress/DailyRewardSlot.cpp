#include "progress/DailyRewardSlot.h"

#include <chrono>
#include <climits>
#include <optional>

#include "platform/engine/WallClock.h"
#include "platform/engine/Random.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Image.h"
#include "platform/services/Notifications.h"
#include "progress/DailyReward.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"
#include "progress/Wallet.h"

namespace pl {
namespace {

// #RRGGBBAA, the form the slot colours are written in.
Color HtmlColor(const char* hex) {
  // Setting bit 0x20 turns an upper-case letter into lower case, so 'F' and 'f' both give 15.
  // Other characters are not checked for.
  auto nibble = [](char ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; };
  float channels[4];
  // Skips the '#' and takes two digits per channel: "15" is 1 * 16 + 5 = 21, and 21 / 255 is about
  // 0.08.
  for (int i = 0; i < 4; ++i) channels[i] = (nibble(hex[1 + i * 2]) * 16 + nibble(hex[2 + i * 2])) / 255.0f;
  return Color(channels[0], channels[1], channels[2], channels[3]);
}

}  // namespace

void DailyRewardSlot::Bind(Registry& r) {
  r.Bind("ChangeState", &DailyRewardSlot::ChangeState);
  r.Bind("SetTime", &DailyRewardSlot::SetTime);
  r.Bind("SetGetButton", &DailyRewardSlot::SetGetButton);
  r.Bind("GetReward", &DailyRewardSlot::GetReward);
}

void DailyRewardSlot::ChangeState(int i) {
  GameObject* timerObject = timer ? timer->gameObject() : nullptr;
  const char* color = "#E8FF15FF";
  bool counting = false, claimed = false;
  if (i == 2) {
    counting = true;
    color = "#F215FFFF";
  } else if (i == 3) {
    claimed = true;
    color = "#58F1FFFF";
  }
  if (timerObject) timerObject->SetActive(counting);
  SetShown(check, claimed);
  // Hidden in every state, including the current day; only SetGetButton brings the button back
  // once the wait is over.
  SetShown(claim, false);
  if (Image* image = GetComponent<Image>()) image->color = HtmlColor(color);
}

void DailyRewardSlot::SetTime(std::string time) {
  if (Text* label = timer.get()) label->text = "Daily Bonus: " + time;
}

// Repeating this is harmless, which matters because DailyReward::Update calls it on each refresh
// while a claim is due.
void DailyRewardSlot::SetGetButton() {
  SetShown(claim, true);
  if (Text* label = timer.get()) label->gameObject()->SetActive(false);
}

void DailyRewardSlot::GetReward() {
  Engine& e = engine();
  // The balance label may sit on a screen that is hidden just now; the wallet still counts.
  auto* wallet = e.FindObjectOfType<Wallet>(true);
  if (!wallet) return;
  wallet->AddMoney(money);
  AudioSystem::PlayInterface("claim");
  SettingsStore& store = Prefs();
  store.SetInt(keys::kCurrentDayReward, store.GetInt(keys::kCurrentDayReward) + 1);
  SavedProgress(store).SetLastRewarded(e.culture(), e.clock().Now());
  ChangeState(2);

  Transform* parent = transform()->parent();
  GameObject* panel = parent ? parent->gameObject() : nullptr;
  if (auto* cycle = panel ? panel->GetComponent<DailyReward>() : nullptr) cycle->Refresh();

  services::Notification notification;
  notification.id = e.random().Range(0, INT_MAX);
  notification.delay = std::chrono::seconds(kNotificationDelaySeconds);
  notification.title = kNotificationTitle;
  notification.message = kNotificationMessage;
  notification.ticker = "Ticker";
  notification.sound = true;
  notification.vibrate = true;
  notification.light = true;
  notification.smallIcon = services::kStarIcon;
  notification.smallIconColor = {0.0f, 0.5f, 0.0f, 1.0f};
  notification.largeIcon = "app_icon";
  if (auto* notifications = e.Service<services::Notifications>()) {
    notifications->Schedule(notification);
  } else {
    Log::Warning("No notifications service: the next daily reward is not announced");
  }

  if (panel) panel->SetActive(false);
}

}  // namespace pl
