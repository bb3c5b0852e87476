#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "garage/UIController.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/TestStore.h"
#include "progress/IAP.h"
#include "progress/Keys.h"
#include "garage/MoneySystemGarage.h"
#include "platform/store/MemoryStore.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace pl {
namespace {

std::filesystem::path ShippedData() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return std::filesystem::path(source ? source : PITLANE_SOURCE_DIR_BUILT) / "data";
}

// A wallet on its label, the screens controller with its no-money panel, and the shop.
class WalletTest : public testing::SceneFixture {
 protected:
  void Build(const std::string& scene) {
    engine.scenes().Register(scene, [this](Engine& e) {
      GameObject* screens = e.CreateObject("UIController");
      auto* ui = screens->AddComponent<UIController>();
      GameObject* noMoney = e.CreateObject("NoMoney");
      noMoney->SetActive(false);
      ui->noMoney = noMoney;
      GameObject* label = e.CreateObject("Money");
      label->AddComponent<Text>();
      wallet = label->AddComponent<MoneySystemGarage>();
      wallet->screens = ui;
      GameObject* shop = e.CreateObject("Shop");
      iap = shop->AddComponent<IAP>();
      iap->moneyText = label->GetComponent<Text>();
    });
    LoadNow(scene);
    Step();
  }
  std::string Label() { return engine.Find("Money")->GetComponent<Text>()->text; }
  bool NoMoneyShown() { return engine.FindIncludingInactive("NoMoney")->activeSelf(); }

  Ref<MoneySystemGarage> wallet;
  Ref<IAP> iap;
};

TEST_F(WalletTest, StartShowsTheStoredBalance) {
  store.SetInt(keys::kMoney, 4321);
  Build("Garage");
  EXPECT_EQ(wallet->money, 4321);
  EXPECT_EQ(Label(), "4321");
}

struct SpendCase {
  const char* name;
  int balance;
  int sum;
  bool spent;
  int after;
};

class WalletSpendTest : public WalletTest, public ::testing::WithParamInterface<SpendCase> {};

TEST_P(WalletSpendTest, SpendsOnlyWhatTheStoredBalanceCovers) {
  const SpendCase& c = GetParam();
  store.SetInt(keys::kMoney, c.balance);
  Build("Garage");
  EXPECT_EQ(wallet->RemoveMoney(c.sum), c.spent);
  EXPECT_EQ(store.GetInt(keys::kMoney), c.after);
  EXPECT_EQ(Label(), std::to_string(c.after));
  EXPECT_EQ(NoMoneyShown(), !c.spent);
}

INSTANTIATE_TEST_SUITE_P(Rows, WalletSpendTest,
                         ::testing::Values(SpendCase{"ExactlyEnough", 10000, 10000, true, 0},
                                           SpendCase{"OneShort", 10000, 10001, false, 10000},
                                           SpendCase{"Plenty", 10000, 2500, true, 7500},
                                           SpendCase{"Broke", 0, 1, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalletTest, EachRefusalTogglesTheNoMoneyPanel) {
  store.SetInt(keys::kMoney, 100);
  Build("Garage");
  EXPECT_FALSE(wallet->RemoveMoney(500));
  EXPECT_TRUE(NoMoneyShown());
  EXPECT_FALSE(wallet->RemoveMoney(500));
  EXPECT_FALSE(NoMoneyShown());
}

TEST_F(WalletTest, ChangesReadTheStoredBalanceFirst) {
  store.SetInt(keys::kMoney, 10000);
  Build("Garage");
  iap->Buy(25000);
  EXPECT_EQ(Label(), "35000");
  wallet->AddMoney(1500);  // a daily claim in the same visit
  EXPECT_EQ(store.GetInt(keys::kMoney), 36500);
  EXPECT_EQ(Label(), "36500");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "25000"));
}

TEST_F(WalletTest, LabelFollowsOnlyInTheGarageScene) {
  store.SetInt(keys::kMoney, 700);
  Build("Elsewhere");
  wallet->AddMoney(300);
  EXPECT_EQ(store.GetInt(keys::kMoney), 1000);
  EXPECT_EQ(wallet->money, 1000);
  EXPECT_EQ(Label(), "700");
}

TEST_F(WalletTest, CompletedProductsOfTheTestStoreGrantCoinsAndNoAds) {
  services::TestStore purchases(ShippedData() / "products.json", {});
  purchases.SetAutoConfirm(true);
  engine.SetService<services::Purchases>(&purchases);
  // The store goes before the engine, whose shop still lets go of its listeners.
  struct Unset {
    Engine& e;
    ~Unset() { e.SetService<services::Purchases>(nullptr); }
  } unset{engine};
  store.SetInt(keys::kMoney, 10000);
  Build("Garage");
  const services::Product* pack = purchases.FindProduct("coins_small");
  ASSERT_NE(pack, nullptr);

  iap->Purchase("coins_small");
  EXPECT_EQ(store.GetInt(keys::kMoney), 10000 + pack->coins);
  EXPECT_EQ(Label(), std::to_string(10000 + pack->coins));
  EXPECT_FALSE(store.HasKey(keys::kNoAds));

  iap->Purchase("no_ads");
  EXPECT_TRUE(store.HasKey(keys::kNoAds));
  EXPECT_EQ(store.GetInt(keys::kNoAds), 0);
  EXPECT_EQ(store.GetInt(keys::kMoney), 10000 + pack->coins);

  // A cancelled purchase grants nothing.
  purchases.SetAutoConfirm(false);
  iap->Purchase("coins_large");
  purchases.CancelPending();
  EXPECT_EQ(store.GetInt(keys::kMoney), 10000 + pack->coins);
}

TEST(NoAdsRestoreTest, TheStoresRecordsBringTheNoAdsPurchaseBackOnANewInstall) {
  test::TempDir dir;
  {
    services::TestStore shop(ShippedData() / "products.json", dir.Path());
    shop.SetAutoConfirm(true);
    shop.Buy("coins_small");
    shop.Buy("no_ads");
  }
  // The next start: the store's records are there, the settings were wiped.
  services::TestStore shop(ShippedData() / "products.json", dir.Path());
  MemoryStore fresh;
  IAP::RestoreOwnedProducts(fresh, shop);
  EXPECT_TRUE(fresh.HasKey(keys::kNoAds));
  EXPECT_EQ(fresh.GetInt(keys::kNoAds), 0) << "the key keeps the value the shop writes";
  EXPECT_FALSE(fresh.HasKey(keys::kMoney)) << "coin packs are consumed, never restored";

  test::TempDir nothingBought;
  services::TestStore empty(ShippedData() / "products.json", nothingBought.Path());
  MemoryStore untouched;
  IAP::RestoreOwnedProducts(untouched, empty);
  EXPECT_FALSE(untouched.HasKey(keys::kNoAds));
}

// The shop button opens the panel and a product is pressed in the same frame: the purchase
// completes before the new shop has started listening, and is granted once when it does.
TEST_F(WalletTest, APurchaseCompletedBeforeTheShopStartsIsGrantedOnce) {
  services::TestStore purchases(ShippedData() / "products.json", {},
                                [this](std::function<void()> action) { engine.mainThread().Post(std::move(action)); });
  purchases.SetAutoConfirm(true);
  engine.SetService<services::Purchases>(&purchases);
  struct Unset {
    Engine& e;
    ~Unset() { e.SetService<services::Purchases>(nullptr); }
  } unset{engine};
  store.SetInt(keys::kMoney, 500);
  Build("Garage");
  engine.Destroy(iap->gameObject());
  Step();
  IAP* fresh = engine.CreateObject("Shop")->AddComponent<IAP>();
  fresh->Purchase("coins_small");
  Step(3);
  const int coins = purchases.FindProduct("coins_small")->coins;
  EXPECT_EQ(store.GetInt(keys::kMoney), 500 + coins);
  engine.CreateObject("SecondShop")->AddComponent<IAP>();
  Step(3);
  EXPECT_EQ(store.GetInt(keys::kMoney), 500 + coins);
}

}  // namespace
}  // namespace pl
