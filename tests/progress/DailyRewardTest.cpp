#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/ui/Image.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/Culture.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/Notifications.h"
#include "progress/DailyReward.h"
#include "progress/DailyRewardSlot.h"
#include "progress/Keys.h"
#include "garage/MoneySystemGarage.h"
#include "progress/SavedProgress.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

using namespace std::chrono_literals;

class RecordedNotifications : public services::Notifications {
 public:
  void Schedule(const services::Notification& n) override { scheduled.push_back(n); }
  // Nothing is ever delivered or removed here, so whatever was scheduled remains pending.
  std::vector<services::Notification> Pending() const override { return scheduled; }
  std::vector<services::Notification> scheduled;
};

// The expected slot colours: kToCome for slots after the current one, kCounting for the current
// one and kClaimed for those before it.
const Color kToCome{0xE8 / 255.0f, 1.0f, 0x15 / 255.0f, 1.0f};
const Color kCounting{0xF2 / 255.0f, 0x15 / 255.0f, 1.0f, 1.0f};
const Color kClaimed{0x58 / 255.0f, 0xF1 / 255.0f, 1.0f, 1.0f};

// The daily bonus panel with ten slots paying 100, 200, ... 1000, and a wallet beside it.
class DailyRewardTest : public testing::SceneFixture {
 protected:
  DailyRewardTest() {
    engine.SetService<services::Notifications>(&notifications);
    engine.scenes().Register("Garage", [this](Engine& e) {
      // Read when the scene loads, not when it is registered, so a test can clear the flag any
      // time before Open.
      if (withWallet) {
        GameObject* label = e.CreateObject("Money");
        label->AddComponent<Text>();
        label->AddComponent<MoneySystemGarage>();
      }
      GameObject* panel = e.CreateObject("DailyBonus");
      // The panel stays inactive while its slots are wired up, so it first becomes active with all
      // ten in the list.
      panel->SetActive(false);
      auto* cycle = panel->AddComponent<DailyReward>();
      for (int i = 0; i < 10; ++i) {
        GameObject* slotObject = e.CreateObject("Day" + std::to_string(i), panel->transform());
        slotObject->AddComponent<Image>();
        auto* slot = slotObject->AddComponent<DailyRewardSlot>();
        slot->money = 100 * (i + 1);
        slot->check = e.CreateObject("Check", slotObject->transform());
        slot->timer = e.CreateObject("Timer", slotObject->transform())->AddComponent<Text>();
        slot->claim = e.CreateObject("Claim", slotObject->transform());
        slot->claim->SetActive(false);
        // The position in this list is the slot number that currentDay and the helpers below use,
        // so slots must be added in day order.
        cycle->dailyRewardsUI.emplace_back(slot);
      }
    });
  }
  // The derived members are destroyed before the inherited engine, so the engine must let go of
  // the notifications first.
  ~DailyRewardTest() override { engine.SetService<services::Notifications>(nullptr); }

  // Stores the cycle, opens the scene and shows the panel.
  void Open(int currentDayReward, std::chrono::seconds sinceClaim) {
    store.SetInt(keys::kMoney, 1000);
    store.SetInt(keys::kCurrentDayReward, currentDayReward);
    SavedProgress(store).SetLastRewarded(engine.culture(), engine.clock().Now() - sinceClaim);
    LoadNow("Garage");
    engine.FindIncludingInactive("DailyBonus")->SetActive(true);
    Step();
    cycle = engine.FindObjectOfType<DailyReward>();
  }
  DailyRewardSlot* Slot(int i) { return cycle->dailyRewardsUI[i].get(); }
  Color ColorOf(int i) { return Slot(i)->GetComponent<Image>()->color; }
  bool Claimed(int i) { return Slot(i)->check->activeSelf(); }
  bool Counting(int i) { return Slot(i)->timer->gameObject()->activeSelf(); }
  bool Claimable(int i) { return Slot(i)->claim->activeSelf(); }
  std::string Timer(int i) { return Slot(i)->timer->text; }
  bool PanelShown() { return engine.FindIncludingInactive("DailyBonus")->activeSelf(); }
  // Waits past one half-second refresh so that a due slot shows its button, then claims it. A
  // failed assertion returns from this helper only, and the calling test goes on.
  void ClaimCurrent() {
    StepSeconds(0.6f);
    ASSERT_TRUE(Claimable(cycle->currentDay));
    Slot(cycle->currentDay)->GetReward();
  }

  RecordedNotifications notifications;
  bool withWallet = true;
  Ref<DailyReward> cycle;
};

TEST_F(DailyRewardTest, FirstClaimPaysSlotZeroMarksItAndCountsDownTheNextDay) {
  Open(-1, 24h);
  EXPECT_EQ(cycle->currentDay, 0);
  EXPECT_EQ(ColorOf(0), kCounting);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(ColorOf(i), kToCome) << i;
  ClaimCurrent();
  // The wallet starts at 1000 and slot 0 pays 100.
  EXPECT_EQ(store.GetInt(keys::kMoney), 1100);
  EXPECT_EQ(store.GetInt(keys::kCurrentDayReward), 0);
  EXPECT_EQ(store.GetString(keys::kLastRewarded), engine.culture().FormatDateTime(engine.clock().Now()));
  EXPECT_TRUE(Claimed(0));
  EXPECT_EQ(ColorOf(0), kClaimed);
  EXPECT_FALSE(Claimable(0));
  EXPECT_EQ(ColorOf(1), kCounting);
  // Days come before a dot and are left out when there are none, so a full day reads 1.00:00:00
  // and a second less reads 23:59:59.
  EXPECT_EQ(Timer(1), "Daily Bonus: 1.00:00:00");
  EXPECT_FALSE(PanelShown());

  ASSERT_EQ(notifications.scheduled.size(), 1u);
  const services::Notification& n = notifications.scheduled[0];
  // The reminder is due when the next slot is, 24 h after the claim.
  EXPECT_EQ(n.delay, 86400s);
  EXPECT_EQ(n.title, "Daily Reward Available");
  EXPECT_EQ(n.message, "Come and take it! Thank you for playing.");
  EXPECT_EQ(n.ticker, "Ticker");
  EXPECT_TRUE(n.sound && n.vibrate && n.light);
  EXPECT_EQ(n.smallIcon, services::kStarIcon);
  EXPECT_EQ(n.smallIconColor, (services::IconColor{0, 0.5f, 0, 1}));
  EXPECT_EQ(n.largeIcon, "app_icon");
  EXPECT_GE(n.id, 0);

  // Only Advance moves the wall clock. If the 0.6 s of frames below counted as well, the timer
  // would read 23:59:58.
  engine.clock().Advance(1s);
  // The claim closed the panel, so it has to be shown again before its timers refresh.
  engine.FindIncludingInactive("DailyBonus")->SetActive(true);
  StepSeconds(0.6f);
  EXPECT_EQ(Timer(1), "Daily Bonus: 23:59:59");
  EXPECT_FALSE(Claimable(1));
}

// One saved cycle and its outcome: the last slot claimed as stored, the slot then on offer, and
// the stored value once the panel has opened.
struct CycleCase {
  const char* name;
  int stored;
  int current;
  int storedAfter;
};

class DailyCycleTest : public DailyRewardTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(DailyCycleTest, TheCycleRestartsAfterTheTenthSlot) {
  Open(GetParam().stored, 24h);
  EXPECT_EQ(cycle->currentDay, GetParam().current);
  EXPECT_EQ(store.GetInt(keys::kCurrentDayReward), GetParam().storedAfter);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Claimed(i), i < GetParam().current) << i;
    EXPECT_EQ(ColorOf(i), i < GetParam().current ? kClaimed : i == GetParam().current ? kCounting : kToCome) << i;
  }
}

// Stored values from -1 to 8 have a following slot and are kept, so 8 offers slot 9, the last.
// Values outside that range, here 9, 15 and -7, are written back as -1 and offer slot 0.
INSTANTIATE_TEST_SUITE_P(Rows, DailyCycleTest,
                         ::testing::Values(CycleCase{"Fresh", -1, 0, -1}, CycleCase{"Fifth", 4, 5, 4},
                                           CycleCase{"LastSlot", 8, 9, 8}, CycleCase{"StoredNine", 9, 0, -1},
                                           CycleCase{"PastTheCycle", 15, 0, -1},
                                           CycleCase{"BelowTheCycle", -7, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyRewardTest, TheTenthClaimWrapsToANewCycleWithoutMarks) {
  Open(8, 24h);
  ClaimCurrent();
  // Slot 9 pays 1000 on top of the 1000 in the wallet.
  EXPECT_EQ(store.GetInt(keys::kMoney), 2000);
  // The wrap is stored with the claim itself, without waiting for the panel to open again.
  EXPECT_EQ(store.GetInt(keys::kCurrentDayReward), -1);
  EXPECT_EQ(cycle->currentDay, 0);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Claimed(i)) << i;
  EXPECT_EQ(ColorOf(0), kCounting);
  EXPECT_EQ(Timer(0), "Daily Bonus: 1.00:00:00");
}

TEST_F(DailyRewardTest, AClaimAWeekLatePaysOneSlotAndTheNextIsDueADayLater) {
  Open(2, 7 * 24h);
  // The slot was due one day after a claim made seven days ago, so it is six days overdue and the
  // countdown goes negative.
  EXPECT_EQ(Timer(3), "Daily Bonus: -6.00:00:00");
  ClaimCurrent();
  // Only slot 3 pays, 400 coins; the missed days add nothing. The next countdown runs from this
  // claim and not from the old due time.
  EXPECT_EQ(store.GetInt(keys::kMoney), 1400);
  EXPECT_EQ(store.GetInt(keys::kCurrentDayReward), 3);
  EXPECT_EQ(Timer(4), "Daily Bonus: 1.00:00:00");
}

TEST_F(DailyRewardTest, TheCountdownTurnsIntoTheClaimButtonWithinHalfASecond) {
  Open(0, 24h - 2s);
  EXPECT_EQ(Timer(1), "Daily Bonus: 00:00:02");
  // Leaves 0.5 s of the 2 s, but the label changes only at a refresh. The first 0.45 s of frames
  // ends before one and the next 0.1 s passes it.
  engine.clock().Advance(1500ms);
  StepSeconds(0.45f);
  EXPECT_EQ(Timer(1), "Daily Bonus: 00:00:02") << "refreshed only every half second";
  StepSeconds(0.1f);
  EXPECT_EQ(Timer(1), "Daily Bonus: 00:00:00") << "below one second counts as none";
  EXPECT_FALSE(Claimable(1));
  // The refresh that first shows zero does not offer the button; the next one does, although the
  // clock still has half a second to go. The decision therefore uses whole seconds.
  StepSeconds(0.5f);
  EXPECT_TRUE(Claimable(1));
  EXPECT_FALSE(Counting(1));

  engine.clock().Advance(-2h);  // no countdown again until the next refresh
  StepSeconds(1.0f);
  EXPECT_TRUE(Claimable(1));
  EXPECT_EQ(Timer(1), "Daily Bonus: 00:00:00");
}

TEST_F(DailyRewardTest, MovingTheClockMovesTheCountdownByTheSameAmount) {
  Open(0, 1h);
  EXPECT_EQ(Timer(1), "Daily Bonus: 23:00:00");
  engine.clock().Advance(5h);
  StepSeconds(0.6f);
  EXPECT_EQ(Timer(1), "Daily Bonus: 18:00:00");
  // Setting the clock back lengthens the wait: 18 h plus 10 h is 28 h, shown as one day and four
  // hours.
  engine.clock().Advance(-10h);
  StepSeconds(0.5f);
  EXPECT_EQ(Timer(1), "Daily Bonus: 1.04:00:00");
}

TEST_F(DailyRewardTest, AClaimWithoutAWalletInTheSceneChangesNothing) {
  withWallet = false;
  Open(-1, 24h);
  // Read after Open, which writes this time itself, so the later comparison shows that the claim
  // left it alone.
  std::string stored = store.GetString(keys::kLastRewarded);
  ClaimCurrent();
  EXPECT_EQ(store.GetInt(keys::kMoney), 1000);
  EXPECT_EQ(store.GetInt(keys::kCurrentDayReward), -1);
  EXPECT_EQ(store.GetString(keys::kLastRewarded), stored);
  EXPECT_TRUE(notifications.scheduled.empty());
  // The panel and the button stay, so the refused claim uses up nothing.
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(Claimable(0));
}

// Another culture's text and impossible dates alike: due now, kept until the next claim.
class UnreadableClaimTimeTest : public DailyRewardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableClaimTimeTest, IsDueNowAndStaysUntilTheNextClaim) {
  const std::string text = GetParam();
  store.SetInt(keys::kMoney, 1000);
  store.SetInt(keys::kCurrentDayReward, 1);
  // Open would store a valid time, so the test writes the keys itself and repeats the rest of
  // Open's steps.
  store.SetString(keys::kLastRewarded, text);
  LoadNow("Garage");
  engine.FindIncludingInactive("DailyBonus")->SetActive(true);
  Step();
  cycle = engine.FindObjectOfType<DailyReward>();
  EXPECT_EQ(Timer(2), "Daily Bonus: 00:00:00");
  StepSeconds(0.6f);
  EXPECT_TRUE(Claimable(2));
  EXPECT_EQ(store.GetString(keys::kLastRewarded), text);
  Slot(2)->GetReward();
  // The last slot claimed was 1, so slot 2 is on offer and pays 300.
  EXPECT_EQ(store.GetInt(keys::kMoney), 1300);
  EXPECT_EQ(store.GetString(keys::kLastRewarded), engine.culture().FormatDateTime(engine.clock().Now()));
}

// The first text puts the day first and uses dots. The others have the expected layout but an
// impossible month, minute or day: 13, 99 and 40.
INSTANTIATE_TEST_SUITE_P(Texts, UnreadableClaimTimeTest,
                         ::testing::Values("07.03.2024 23:05:09", "13/45/2026 4:35:39 PM",
                                         "12/24/2026 4:99:39 PM", "12/40/2026 4:35:39 PM"));

TEST_F(DailyRewardTest, StripMillisecondsDropsOnlyTheFractionTowardZero) {
  using Span = DailyReward::TimeSpan;
  auto strip = [](auto d) { return DailyReward::StripMilliseconds(std::chrono::duration_cast<Span>(d)); };
  EXPECT_EQ(strip(1500ms), Span(1s));
  // Rounding down would give -2 s, so this row is the one that tells cutting toward zero from
  // flooring.
  EXPECT_EQ(strip(-1500ms), Span(-1s));
  EXPECT_EQ(strip(999ms), Span(0s));
  EXPECT_EQ(strip(24h + 59min + 59s + 999ms), Span(24h + 59min + 59s));
}

}  // namespace
}  // namespace pl
