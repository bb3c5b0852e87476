#include "platform/services/TestStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/engine/Log.h"

namespace pl::services {
namespace {

using pl::test::TempDir;

// Records what reaches the listeners, in order.
class TestStoreTest : public ::testing::Test {
 protected:
  TestStoreTest() {
    // Written before any store is opened; a test that needs another catalogue overwrites it first.
    dir.Write("products.json", R"({"products": [
      {"id": "coins_small", "kind": "consumable", "coins": 100},
      {"id": "no_ads", "kind": "non_consumable"}]})");
  }

  std::unique_ptr<TestStore> Open() {
    auto store = std::make_unique<TestStore>(dir.Path() / "products.json", dir.Path() / "data");
    store->SetCompletedListener([this](const std::string& id, const std::string&) { events.push_back("done " + id); });
    store->SetFailedListener([this](const std::string& id, const std::string& reason) {
      events.push_back("failed " + id + ": " + reason);
    });
    return store;
  }

  TempDir dir;
  std::vector<std::string> events;
};

TEST_F(TestStoreTest, PurchaseWaitsForConfirmation) {
  auto store = Open();
  store->Buy("coins_small");
  EXPECT_EQ(store->PendingProduct(), "coins_small");
  EXPECT_TRUE(events.empty());
  store->ConfirmPending();
  EXPECT_EQ(store->PendingProduct(), std::nullopt);
  store->ConfirmPending();  // nothing left to confirm
  EXPECT_EQ(events, std::vector<std::string>{"done coins_small"});
}

TEST_F(TestStoreTest, CancelledPurchaseFailsAndFreesTheStore) {
  auto store = Open();
  store->Buy("no_ads");
  store->CancelPending();
  EXPECT_FALSE(store->IsOwned("no_ads"));
  // Works only because the cancelled purchase no longer blocks the store.
  store->Buy("no_ads");
  store->ConfirmPending();
  EXPECT_EQ(events, (std::vector<std::string>{"failed no_ads: cancelled", "done no_ads"}));
}

TEST_F(TestStoreTest, AutoConfirmCompletesInsideBuy) {
  auto store = Open();
  store->SetAutoConfirm(true);
  store->Buy("coins_small");
  // A consumable never becomes owned, so it can be bought again.
  store->Buy("coins_small");
  EXPECT_EQ(events, (std::vector<std::string>{"done coins_small", "done coins_small"}));
}

// A completion posted to the main thread finds the listener that is set when it runs; with
// none it waits, and the next listener takes it exactly once.
TEST_F(TestStoreTest, CompletionsWithoutAListenerWaitForTheNextOne) {
  std::vector<std::function<void()>> posted;
  TestStore store(dir.Path() / "products.json", dir.Path() / "data",
                  [&](std::function<void()> action) { posted.push_back(std::move(action)); });
  auto run = [&] {
    auto batch = std::move(posted);
    posted.clear();
    for (auto& action : batch) action();
  };
  store.SetAutoConfirm(true);
  store.Buy("coins_small");
  store.SetCompletedListener([this](const std::string& id, const std::string&) { events.push_back("first " + id); });
  store.SetCompletedListener({});  // the shop went away before the delivery ran
  run();
  store.Buy("no_ads");
  run();
  EXPECT_TRUE(events.empty());
  store.SetCompletedListener([this](const std::string& id, const std::string&) { events.push_back("second " + id); });
  run();
  run();
  EXPECT_EQ(events, (std::vector<std::string>{"second coins_small", "second no_ads"}));
}

TEST_F(TestStoreTest, RefusedPurchasesLeaveThePendingOneAlone) {
  auto store = Open();
  store->Buy("coins_huge");
  store->Buy("coins_small");
  // Refused because coins_small is still pending, and the refusal must not replace it.
  store->Buy("no_ads");
  EXPECT_EQ(store->PendingProduct(), "coins_small");
  store->ConfirmPending();
  store->SetAutoConfirm(true);
  store->Buy("no_ads");
  // Now refused for another reason, since the purchase just before made the product owned.
  store->Buy("no_ads");
  EXPECT_EQ(events, (std::vector<std::string>{
                        "failed coins_huge: unknown product",
                        "failed no_ads: another purchase is waiting for confirmation",
                        "done coins_small", "done no_ads", "failed no_ads: already owned"}));
}

TEST_F(TestStoreTest, NonConsumablesAreRestoredAfterRestart) {
  {
    auto store = Open();
    TestStore* raw = store.get();
    store->SetCompletedListener([raw](const std::string&, const std::string& token) { raw->Acknowledge(token); });
    store->SetAutoConfirm(true);
    store->Buy("coins_small");
    store->Buy("no_ads");
  }
  events.clear();
  auto restarted = Open();
  EXPECT_TRUE(restarted->IsOwned("no_ads"));
  EXPECT_FALSE(restarted->IsOwned("coins_small"));
  restarted->RestorePurchases();
  EXPECT_EQ(events, std::vector<std::string>{"done no_ads"});
}

TEST_F(TestStoreTest, APurchaseIsDeliveredAgainAtEveryStartUntilAcknowledged) {
  std::vector<std::string> tokens;
  auto listen = [&](TestStore& store) {
    store.SetCompletedListener([&](const std::string& id, const std::string& token) {
      events.push_back("done " + id);
      tokens.push_back(token);
    });
  };
  {
    TestStore store(dir.Path() / "products.json", dir.Path() / "data");
    listen(store);
    store.SetAutoConfirm(true);
    store.Buy("coins_small");
    store.Buy("coins_small");
  }
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_NE(tokens[0], tokens[1]) << "each purchase has its own token";
  EXPECT_FALSE(tokens[0].empty());
  for (int start = 0; start < 2; ++start) {
    TestStore store(dir.Path() / "products.json", dir.Path() / "data");
    EXPECT_EQ(store.UnacknowledgedPurchases().size(), 2u);
    listen(store);
    EXPECT_EQ(tokens.size(), 4u + 2u * start) << "both come again, in order, with their tokens";
    EXPECT_EQ(tokens[tokens.size() - 2], tokens[0]);
    EXPECT_EQ(tokens.back(), tokens[1]);
  }
  {
    TestStore store(dir.Path() / "products.json", dir.Path() / "data");
    store.Acknowledge(tokens[0]);
    store.Acknowledge(tokens[0]);
    store.Acknowledge("");  // a restore's token, or a stranger's: nothing happens
  }
  std::string second = tokens[1];
  tokens.clear();
  {
    TestStore store(dir.Path() / "products.json", dir.Path() / "data");
    listen(store);
    EXPECT_EQ(tokens, std::vector<std::string>{second}) << "only the one not acknowledged";
  }
}

TEST_F(TestStoreTest, AFileOfAnEarlierVersionOrABrokenListIsHandled) {
  struct Case {
    const char* file;
    bool owned;  // no_ads reads owned
    bool setAside;
  } cases[] = {
      {R"({"owned": ["no_ads"]})", true, false},
      {R"({"owned": ["no_ads"], "unacknowledged": [{"token": "t1", "product": "coins_small"}]})", true, false},
      {R"({"owned": ["no_ads"], "unacknowledged": [{"token": 5, "product": "coins_small"}]})", false, true},
      {R"({"owned": ["no_ads"], "unacknowledged": {"token": "t1"}})", false, true},
      {R"({"owned": ["no_ads"], "unacknowledged": [{"token": "", "product": "coins_small"}]})", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(dir.Path() / "data");
    std::filesystem::create_directories(dir.Path() / "data");
    dir.Write("data/purchases.json", c.file);
    TestStore store(dir.Path() / "products.json", dir.Path() / "data");
    EXPECT_EQ(store.IsOwned("no_ads"), c.owned);
    EXPECT_EQ(std::filesystem::exists(dir.Path() / "data" / "purchases.json"), !c.setAside);
  }
}

TEST_F(TestStoreTest, CorruptOwnershipFileIsKeptAside) {
  std::filesystem::create_directories(dir.Path() / "data");
  // Valid JSON, but a string stands where the list of owned products belongs, so the product is
  // not counted as owned.
  dir.Write("data/purchases.json", R"({"owned": "no_ads"})");
  LogCapture log;
  auto store = Open();
  EXPECT_FALSE(store->IsOwned("no_ads"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "purchases.json.corrupt"));
  EXPECT_EQ(dir.Read("data/purchases.json.corrupt"), R"({"owned": "no_ads"})");
}

TEST_F(TestStoreTest, CatalogueSkipsBadEntries) {
  // One good entry is followed by five bad ones: a repeated id, a negative number of coins, an
  // unknown kind, a missing id and an entry that is not an object.
  dir.Write("products.json", R"({"products": [
    {"id": "coins_small", "kind": "consumable", "coins": 100},
    {"id": "coins_small", "kind": "consumable", "coins": 5},
    {"id": "coins_bad", "kind": "consumable", "coins": -5},
    {"id": "gem", "kind": "subscription"},
    {"kind": "consumable"},
    "no_ads"]})");
  LogCapture log;
  auto store = Open();
  ASSERT_EQ(store->Products().size(), 1u);
  // For a repeated id the first entry wins, so the value is 100 and not 5.
  EXPECT_EQ(store->FindProduct("coins_small")->coins, 100);
  // One log line for each skipped entry.
  EXPECT_EQ(log.Lines().size(), 5u);
}

TEST_F(TestStoreTest, MissingCatalogueSellsNothing) {
  LogCapture log;
  // Even without a catalogue the store can be constructed; it logs an error and offers no
  // products.
  TestStore store(dir.Path() / "nowhere.json", dir.Path());
  EXPECT_TRUE(store.Products().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "nowhere.json"));
}

TEST(ShippedProductsTest, OffersCoinPacksAndNoAds) {
  // The environment variable takes precedence over the path fixed at build time, so the test can
  // run against a source tree in another place.
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  if (source == nullptr) source = PITLANE_SOURCE_DIR_BUILT;
  TempDir dir;
  LogCapture log;
  TestStore store(std::filesystem::path(source) / "data/products.json", dir.Path());
  // A skipped entry would be logged, so an empty log means the whole catalogue was accepted.
  EXPECT_TRUE(log.Lines().empty());
  int coinPacks = 0;
  for (const Product& product : store.Products()) {
    if (product.kind == ProductKind::Consumable) {
      EXPECT_GT(product.coins, 0) << product.id;
      ++coinPacks;
    }
  }
  EXPECT_GE(coinPacks, 1);
  // Ends the test on null, because the next line follows the pointer.
  ASSERT_NE(store.FindProduct("no_ads"), nullptr);
  EXPECT_EQ(store.FindProduct("no_ads")->kind, ProductKind::NonConsumable);
}

}  // namespace
}  // namespace pl::services
