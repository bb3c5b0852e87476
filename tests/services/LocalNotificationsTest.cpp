/*
 * Schedules notifications against a clock the tests control and checks what is pending and what is
 * due. Schedule turns a delay into a fire time, Pending lists the waiting entries by that time,
 * and Due hands over those whose time has come and removes them. The records live in the test's
 * folder, so opening a second instance on it acts as a restart.
 */
#include "platform/services/LocalNotifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/engine/Log.h"

namespace pl::services {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::system_clock;
using pl::test::TempDir;

// A clock the test moves by hand, starting at a fixed moment.
class LocalNotificationsTest : public ::testing::Test {
 protected:
  std::unique_ptr<LocalNotifications> Open() {
    // The clock reads the fixture's time on each call, so moving it also affects instances that
    // are already open.
    return std::make_unique<LocalNotifications>(dir.Path(), [this] { return now; });
  }

  static Notification Make(int id, seconds delay) {
    Notification n;
    n.id = id;
    n.delay = delay;
    n.title = "note " + std::to_string(id);
    return n;
  }

  static std::vector<int> Ids(const std::vector<Notification>& list) {
    std::vector<int> ids;
    for (const Notification& n : list) ids.push_back(n.id);
    return ids;
  }

  TempDir dir;
  system_clock::time_point now = system_clock::from_time_t(1700000000);
};

TEST_F(LocalNotificationsTest, DueHandsOverEachNotificationOnceWhenItsTimeHasCome) {
  const auto start = now;
  auto notifications = Open();
  notifications->Schedule(Make(1, seconds(86400)));
  notifications->Schedule(Make(2, seconds(60)));
  now += hours(1);  // scheduled later, fires before 1
  notifications->Schedule(Make(3, seconds(60)));
  // The fire times are start + 60 s for 2, start + 3660 s for 3 and start + 86400 s for 1, and the
  // list follows them rather than the order of scheduling.
  EXPECT_EQ(Ids(notifications->Pending()), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(notifications->Pending()[0].fireTime, start + seconds(60));

  EXPECT_TRUE(notifications->Due(start + seconds(59)).empty());
  // The fire time itself counts as due, one second earlier does not, and asking again gives
  // nothing.
  EXPECT_EQ(Ids(notifications->Due(start + seconds(60))), std::vector<int>{2});
  EXPECT_TRUE(notifications->Due(start + seconds(60)).empty());
  EXPECT_EQ(Ids(notifications->Due(start + hours(48))), (std::vector<int>{3, 1}));
  EXPECT_TRUE(notifications->Pending().empty());
}

TEST_F(LocalNotificationsTest, SchedulingAnIdAgainReplacesIt) {
  auto notifications = Open();
  notifications->Schedule(Make(7, seconds(10)));
  notifications->Schedule(Make(7, seconds(500)));
  ASSERT_EQ(notifications->Pending().size(), 1u);
  EXPECT_EQ(notifications->Pending()[0].fireTime, now + seconds(500));
}

TEST_F(LocalNotificationsTest, PendingAndDeliveredSurviveRestart) {
  Notification daily;
  // One below the largest 32-bit signed value, so large ids have to survive saving.
  daily.id = 2147483646;
  daily.delay = seconds(86400);
  daily.title = "Daily Reward Available";
  daily.message = "Come and take it! Thank you for playing.";
  daily.ticker = "Ticker";
  daily.sound = daily.vibrate = daily.light = true;
  daily.smallIcon = kStarIcon;
  daily.smallIconColor = {0.0f, 0.5f, 0.0f, 1.0f};
  daily.largeIcon = "app_icon";
  Open()->Schedule(daily);
  // Each temporary instance is gone at the end of its statement. This one has to load the daily
  // record and keep it when it saves its own.
  Open()->Schedule(Make(5, seconds(30)));

  // Schedule works out the fire time, so the local copy needs it too before the two can be
  // compared.
  daily.fireTime = now + daily.delay;
  auto restarted = Open();
  ASSERT_EQ(restarted->Pending().size(), 2u);
  EXPECT_EQ(restarted->Pending()[1], daily);

  EXPECT_EQ(Ids(restarted->Due(now + seconds(30))), std::vector<int>{5});
  // Opened while the other instance still exists, which shows that a delivery is saved at once and
  // not on destruction.
  EXPECT_EQ(Ids(Open()->Pending()), std::vector<int>{daily.id});
  EXPECT_FALSE(dir.Has("notifications.json.tmp"));
}

TEST_F(LocalNotificationsTest, UnreadableRecordsAreKeptAside) {
  // Valid JSON, but the record has no fire time, and that alone sets the file aside.
  const std::string bad = R"({"notifications": [{"id": 1, "title": "no fire time"}]})";
  dir.Write("notifications.json", bad);
  LogCapture log;
  auto notifications = Open();
  EXPECT_TRUE(notifications->Pending().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "notifications.json.corrupt"));
  EXPECT_EQ(dir.Read("notifications.json.corrupt"), bad);
}

}  // namespace
}  // namespace pl::services
