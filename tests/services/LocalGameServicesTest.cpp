/*
 * Checks sign-in, score boards and the screens of the local game services against a fresh
 * temporary folder. Scores are reported by one instance and read by another on the same folder,
 * which stands for a restart of the game. Posting needs a successful sign-in first, so most score
 * tests begin with that step. Unreadable score files have to be moved aside under a new name and
 * never overwritten. Callbacks run inside the call unless a dispatcher is passed in, in which case
 * they wait until it runs them.
 */
#include "platform/services/LocalGameServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/TempDir.h"
#include "platform/engine/Log.h"

namespace pl::services {
namespace {

using pl::test::TempDir;
using Order = LocalGameServices::ScoreOrder;
using Screen = LocalGameServices::Screen;

// Scores are refused before sign-in. No dispatcher is involved in the tests that use this, and the
// result is not needed here.
void SignIn(LocalGameServices& services) {
  services.Authenticate([](bool) {});
}

struct OrderCase {
  Order order;
  std::int64_t expectedBest;
};

class ScoreOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ScoreOrderTest, KeepsBestAndEverySubmissionAcrossRestart) {
  TempDir dir;
  {
    LocalGameServices services(dir.Path(), {}, GetParam().order);
    SignIn(services);
    std::vector<bool> results;
    // The lowest score is in the middle and the highest at the end, so the two orders give
    // different bests, 61250 and 70000.
    for (std::int64_t score : {65000, 61250, 70000}) {
      services.ReportScore(score, "winter", [&](bool ok) { results.push_back(ok); });
    }
    services.ReportScore(90000, "mountain", [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>(4, true));
    EXPECT_EQ(services.Best("winter"), GetParam().expectedBest);
  }
  // Loads what the first instance wrote. It is given the same order again, as a constructor
  // argument.
  LocalGameServices restarted(dir.Path(), {}, GetParam().order);
  EXPECT_EQ(restarted.Best("winter"), GetParam().expectedBest);
  // Submissions keep the order in which they were reported, and those that did not beat the best
  // are kept too.
  EXPECT_EQ(restarted.Boards().at("winter").submissions,
            (std::vector<std::int64_t>{65000, 61250, 70000}));
  EXPECT_EQ(restarted.Best("mountain"), 90000);
  EXPECT_EQ(restarted.Best("unknown"), std::nullopt);
  // The temporary file used while saving must not stay behind.
  EXPECT_FALSE(dir.Has("scores.json.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Orders, ScoreOrderTest,
                         ::testing::Values(OrderCase{Order::LowerIsBetter, 61250},
                                           OrderCase{Order::HigherIsBetter, 70000}),
                         [](const auto& info) {
                           // These names become part of the test names, where GoogleTest allows
                           // only letters, digits and underscores.
                           return info.param.order == Order::LowerIsBetter ? "LowerIsBetter"
                                                                           : "HigherIsBetter";
                         });

// The inputs are broken JSON, a list at the top level, a score given as text, a best with no
// submissions and a fractional score. Any one of them makes the whole file count as corrupt.
class CorruptScoresTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CorruptScoresTest, SetsFileAsideAndStartsEmpty) {
  TempDir dir;
  const std::string bad = GetParam();
  dir.Write("scores.json", bad);
  // Has to exist before the services, because the file is read and the warning logged during
  // construction.
  LogCapture log;

  LocalGameServices services(dir.Path());
  EXPECT_TRUE(services.Boards().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "scores.json.corrupt"));
  EXPECT_EQ(dir.Read("scores.json.corrupt"), bad);

  SignIn(services);
  services.ReportScore(1000, "winter", {});
  // A new instance reads from disk, so this shows that saving works again after the bad file was
  // moved.
  EXPECT_EQ(LocalGameServices(dir.Path()).Best("winter"), 1000);
  EXPECT_EQ(dir.Read("scores.json.corrupt"), bad);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptScoresTest,
    ::testing::Values("{\"leaderboards\": {\"winter\": {\"best\": 3",  // cut short by a crash
                      "[1, 2, 3]",
                      "{\"leaderboards\": {\"winter\": {\"best\": 1, \"submissions\": [\"1\"]}}}",
                      "{\"leaderboards\": {\"winter\": {\"best\": 1, \"submissions\": []}}}",
                      "{\"leaderboards\": {\"winter\": {\"submissions\": [1.5]}}}"),
    [](const auto& info) { return "File" + std::to_string(info.index); });

TEST(LocalGameServicesTest, SecondCorruptFileDoesNotReplaceTheFirst) {
  TempDir dir;
  dir.Write("scores.json", "first");
  LocalGameServices first(dir.Path());
  // The first bad file has already been moved to the plain ".corrupt" name, so this one has to
  // take a numbered name.
  dir.Write("scores.json", "second");
  LocalGameServices second(dir.Path());
  EXPECT_EQ(dir.Read("scores.json.corrupt"), "first");
  EXPECT_EQ(dir.Read("scores.json.corrupt.1"), "second");
}

TEST(LocalGameServicesTest, SignedOutPlayerCannotPostOrOpenScreens) {
  TempDir dir;
  LocalGameServices services(dir.Path());
  services.SetSignInSucceeds(false);
  // Starts empty, which tells a callback that never ran from one that ran with false.
  std::optional<bool> signedIn;
  services.Authenticate([&](bool ok) { signedIn = ok; });
  EXPECT_EQ(signedIn, false);
  EXPECT_FALSE(services.IsAuthenticated());

  std::optional<bool> posted;
  services.ReportScore(1000, "winter", [&](bool ok) { posted = ok; });
  EXPECT_EQ(posted, false);
  EXPECT_TRUE(services.Boards().empty());
  services.ShowAchievementsUI();
  services.ShowLeaderboardUI();
  EXPECT_EQ(services.ActiveScreen(), Screen::None);

  services.SetSignInSucceeds(true);
  services.Authenticate([&](bool ok) { signedIn = ok; });
  EXPECT_EQ(signedIn, true);
  services.ShowAchievementsUI();
  EXPECT_EQ(services.ActiveScreen(), Screen::Achievements);
  // Opening a second screen replaces the first without closing it.
  services.ShowLeaderboardUI();
  EXPECT_EQ(services.ActiveScreen(), Screen::Leaderboards);
  services.CloseScreen();
  EXPECT_EQ(services.ActiveScreen(), Screen::None);
}

TEST(LocalGameServicesTest, CallbacksRunOnlyThroughTheDispatcher) {
  TempDir dir;
  std::vector<std::function<void()>> queue;
  // The dispatcher only stores the actions, so no callback can run until the test runs the queue.
  LocalGameServices services(dir.Path(), [&](std::function<void()> f) { queue.push_back(f); });
  std::vector<std::string> calls;
  services.Authenticate([&](bool ok) { calls.push_back(ok ? "signed in" : "refused"); });
  // Reported before any callback has run, and still posted: signing in takes effect at once and
  // only the news of it is delayed.
  services.ReportScore(1000, "winter", [&](bool ok) { calls.push_back(ok ? "posted" : "lost"); });
  EXPECT_TRUE(calls.empty());
  for (auto& action : queue) action();
  EXPECT_EQ(calls, (std::vector<std::string>{"signed in", "posted"}));
}

}  // namespace
}  // namespace pl::services
