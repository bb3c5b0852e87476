#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/services/TestStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "progress/IAP.h"
#include "progress/Keys.h"
#include "support/TempDir.h"

namespace pl::testing {
namespace {

using services::TestStore;

// Where the game is killed on the way from a paid purchase to its saved grant.
enum class Kill { AfterConfirm, BeforeCommit, AfterCommit, AfterAcknowledge, Never };

// The progress store of the killed run: it dies with SIGKILL just before or just after the
// commit of the grant.
class DyingStore : public SettingsStore {
 public:
  DyingStore(SettingsStore& inner, Kill kill) : inner_(inner), kill_(kill) {}
  int GetInt(const std::string& key) const override { return inner_.GetInt(key); }
  float GetFloat(const std::string& key) const override { return inner_.GetFloat(key); }
  std::string GetString(const std::string& key) const override { return inner_.GetString(key); }
  void SetInt(const std::string& key, int value) override { inner_.SetInt(key, value); }
  void SetFloat(const std::string& key, float value) override { inner_.SetFloat(key, value); }
  void SetString(const std::string& key, const std::string& value) override { inner_.SetString(key, value); }
  bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
  std::vector<Entry> All() const override { return inner_.All(); }
  void Flush() override {
    if (kill_ == Kill::BeforeCommit) raise(SIGKILL);
    inner_.Flush();
    if (kill_ == Kill::AfterCommit) raise(SIGKILL);
  }
  std::string SaveProblem() const override { return inner_.SaveProblem(); }

 private:
  SettingsStore& inner_;
  Kill kill_;
};

class PurchaseGrantTest : public ::testing::TestWithParam<Kill> {
 protected:
  PurchaseGrantTest() {
    dir.Write("products.json", R"({"products": [
      {"id": "coins_small", "kind": "consumable", "coins": 100},
      {"id": "no_ads", "kind": "non_consumable"}]})");
  }

  // One start of the game: the progress store, the shop, and the deliveries it posts.
  struct Run {
    std::unique_ptr<SqliteStore> progress;
    std::deque<std::function<void()>> posted;
    std::unique_ptr<TestStore> shop;
    void Deliver() {
      while (!posted.empty()) {
        auto action = std::move(posted.front());
        posted.pop_front();
        action();
      }
    }
  };
  std::unique_ptr<Run> Start() {
    auto run = std::make_unique<Run>();
    std::string error;
    run->progress = SqliteStore::Open(dir.Path() / "progress.db", &error);
    EXPECT_TRUE(run->progress) << error;
    Run* r = run.get();
    run->shop = std::make_unique<TestStore>(dir.Path() / "products.json", dir.Path() / "data",
                                            [r](std::function<void()> action) { r->posted.push_back(std::move(action)); });
    return run;
  }
  // A start that listens, takes every delivery and ends its frame.
  int Restart(int* deliveries) {
    auto run = Start();
    Run* r = run.get();
    *deliveries = 0;
    run->shop->SetCompletedListener([r, deliveries](const std::string& id, const std::string& token) {
      ++*deliveries;
      IAP::GrantPurchase(*r->progress, *r->shop, id, token);
    });
    run->Deliver();
    run->progress->Flush();
    EXPECT_TRUE(run->shop->UnacknowledgedPurchases().empty());
    return run->progress->GetInt(keys::kMoney);
  }

  pl::test::TempDir dir;
};

TEST_P(PurchaseGrantTest, AKilledGameGetsItsCoinsOnceAtTheNextStart) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetStderr(false);
    auto run = Start();
    if (!run->progress) _exit(3);
    DyingStore progress(*run->progress, GetParam());
    run->shop->SetCompletedListener([&](const std::string& id, const std::string& token) {
      IAP::GrantPurchase(progress, *run->shop, id, token);
      if (GetParam() == Kill::AfterAcknowledge) raise(SIGKILL);
    });
    run->shop->Buy("coins_small");
    run->shop->ConfirmPending();
    if (GetParam() == Kill::AfterConfirm) raise(SIGKILL);
    run->Deliver();
    run->progress->Flush();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (GetParam() == Kill::Never) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game was killed";
  }

  int deliveries = 0;
  EXPECT_EQ(Restart(&deliveries), 100) << "the purchase is never lost";
  bool acknowledged = GetParam() == Kill::AfterAcknowledge || GetParam() == Kill::Never;
  EXPECT_EQ(deliveries, acknowledged ? 0 : 1) << "an unacknowledged purchase comes again";
  EXPECT_EQ(Restart(&deliveries), 100) << "and is never granted twice";
  EXPECT_EQ(deliveries, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, PurchaseGrantTest,
                         ::testing::Values(Kill::AfterConfirm, Kill::BeforeCommit, Kill::AfterCommit,
                                           Kill::AfterAcknowledge, Kill::Never),
                         [](const auto& info) {
                           switch (info.param) {
                             case Kill::AfterConfirm: return std::string("AfterConfirm");
                             case Kill::BeforeCommit: return std::string("BeforeCommit");
                             case Kill::AfterCommit: return std::string("AfterCommit");
                             case Kill::AfterAcknowledge: return std::string("AfterAcknowledge");
                             case Kill::Never: break;
                           }
                           return std::string("Never");
                         });

// A grant that cannot be committed is not acknowledged: the store keeps the purchase.
TEST(PurchaseGrant, WhileCommitsFailThePurchaseStaysWithTheStore) {
  class FullDisk : public MemoryStore {
   public:
    std::string SaveProblem() const override { return "the disk is full"; }
  } progress;
  pl::test::TempDir dir;
  dir.Write("products.json", R"({"products": [{"id": "no_ads", "kind": "non_consumable"}]})");
  TestStore shop(dir.Path() / "products.json", dir.Path() / "data");
  shop.SetCompletedListener([&](const std::string& id, const std::string& token) {
    EXPECT_TRUE(IAP::GrantPurchase(progress, shop, id, token));
  });
  shop.SetAutoConfirm(true);
  shop.Buy("no_ads");
  EXPECT_TRUE(progress.HasKey(keys::kNoAds)) << "granted in memory";
  EXPECT_EQ(shop.UnacknowledgedPurchases().size(), 1u);
  ASSERT_FALSE(shop.UnacknowledgedPurchases().empty());
  std::string token = shop.UnacknowledgedPurchases()[0].token;
  EXPECT_FALSE(IAP::GrantPurchase(progress, shop, "no_ads", token)) << "a second delivery grants nothing";
}

}  // namespace
}  // namespace pl::testing
