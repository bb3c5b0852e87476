#include <gtest/gtest.h>

#include "GarageFeatureFixture.h"

namespace pl::testing {
namespace {

class WheelShopTest : public GarageFeatureFixture {
 protected:
  void OpenShop(int money = 10000) {
    ReturningPlayer(money);
    OpenGarage();
    ui->ShowRims();
    Step();
    strip = engine.FindObjectOfType<WheelsPreview>();
  }
  GameObject* Item(int id) { return Named("WheelPreview_" + std::to_string(id)); }
  GameObject* ItemPart(int id, int child) { return Item(id)->transform()->GetChild(child)->gameObject(); }
  std::string Label(int id) { return ItemPart(id, 2)->GetComponent<Text>()->text; }
  Color LabelColor(int id) { return ItemPart(id, 2)->GetComponent<Text>()->color; }
  bool Highlighted(int id) { return ItemPart(id, 1)->activeSelf(); }
  Color HighlightColor(int id) { return ItemPart(id, 1)->GetComponent<Image>()->color; }
  void Tap(int id) {
    ASSERT_TRUE(Item(id)->GetComponent<Button>()->Press());
    Step();
  }
  Button* Action() { return Named("WheelsActionButton")->GetComponent<Button>(); }
  std::string ActionText() { return TextOf("Caption"); }
  std::vector<int> PageIds() {
    std::vector<int> ids;
    for (const auto& item : strip->wheelSets) ids.push_back(item->GetComponent<WheelPreviewID>()->GetWheelID());
    return ids;
  }

  Ref<WheelsPreview> strip;
};

TEST_F(WheelShopTest, FreshFirstPageMarksTheInstalledSetAndOffersTheRest) {
  OpenShop();
  ASSERT_EQ(PageIds(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Label(0), "Installed");
  EXPECT_EQ(LabelColor(0), Color(1, 0.8f, 0.8f, 1));
  EXPECT_TRUE(Highlighted(0));
  EXPECT_EQ(HighlightColor(0), Color(1, 131 / 255.0f, 131 / 255.0f, 1));
  for (int id = 1; id < 5; ++id) {
    EXPECT_EQ(Label(id), "$ 5000") << id << ": a set for sale shows its price";
    EXPECT_EQ(LabelColor(id), Color(0, 1, 0, 1)) << id;
    EXPECT_FALSE(Highlighted(id)) << id;
  }
  for (int id = 0; id < 5; ++id) {
    EXPECT_EQ(Item(id)->GetComponent<RectTransform>()->anchoredPosition.x, -280.0f + 105.0f * id);
    EXPECT_EQ(ItemPart(id, 0)->GetComponent<Image>()->sprite->name, "wheel_0" + std::to_string(id + 1));
  }
  EXPECT_EQ(ActionText(), "PICK A RIM") << "untouched until a set is tapped";
  EXPECT_FALSE(Action()->interactable);
}

TEST_F(WheelShopTest, TappingABoughtSetPreviewsItAndInstallStoresItForThisCarOnly) {
  // Stored before the shop opens, so the strip is built with set 2 already bought.
  store.SetInt(keys::WheelSet(2), 1);
  OpenShop();
  Tap(2);
  for (const char* mount : {"FL", "FR", "RL", "RR"}) EXPECT_EQ(FittedOn(mount), "Rim2(Clone)") << mount;
  EXPECT_EQ(store.GetInt(keys::SelectedWheelsForCar(0)), 0) << "a preview stores nothing";
  EXPECT_TRUE(Highlighted(2));
  EXPECT_EQ(Label(2), "Owned");
  EXPECT_EQ(ActionText(), "Install");
  EXPECT_EQ(Action()->colors.normalColor, Color(1, 1, 1, 1));
  EXPECT_TRUE(Action()->interactable);
  // The price marker belongs to the buy offer alone. Without it the caption sits at height 0; with
  // it, at -21.
  EXPECT_FALSE(Shown("PriceMarker"));
  EXPECT_EQ(Named("Caption")->GetComponent<RectTransform>()->anchoredPosition, Vec2(10, 0));

  ASSERT_TRUE(Action()->Press());
  EXPECT_EQ(store.GetInt(keys::SelectedWheelsForCar(0)), 2);
  EXPECT_EQ(store.GetInt(keys::SelectedWheelsForCar(1)), 0);
  EXPECT_EQ(ActionText(), "Installed");
  EXPECT_EQ(Action()->colors.normalColor, Color(1, 0.66666f, 0.66666f, 1));
  EXPECT_FALSE(Action()->interactable);
  // The strip catches up a frame later than the button, so the label is checked only after this
  // step.
  Step();
  EXPECT_EQ(Label(2), "Installed");
  EXPECT_EQ(store.GetInt(keys::kMoney), 10000);
}

TEST_F(WheelShopTest, BuyingASetPaysOnceForEveryCarAndInstallsItOnTheShownCar) {
  OpenShop();
  Tap(3);
  EXPECT_EQ(ActionText(), "Buy");
  EXPECT_EQ(Action()->colors.normalColor, Color(0, 1, 97 / 255.0f, 1));
  EXPECT_TRUE(Shown("PriceMarker"));
  EXPECT_EQ(Named("Caption")->GetComponent<RectTransform>()->anchoredPosition, Vec2(10, -21));
  EXPECT_EQ(HighlightColor(3), Color(0, 1, 0, 1));
  EXPECT_EQ(Label(3), "$ 5000");

  ASSERT_TRUE(Action()->Press());
  EXPECT_EQ(store.GetInt(keys::kMoney), 5000);
  EXPECT_EQ(store.GetInt(keys::WheelSet(3)), 1);
  EXPECT_EQ(store.GetInt(keys::SelectedWheelsForCar(0)), 3);
  EXPECT_EQ(ActionText(), "Installed");
  EXPECT_FALSE(Shown("PriceMarker"));

  garage->SetCar(1);  // bought for every car, installed on the first only
  Step();
  EXPECT_EQ(FittedOn("FL"), "Rim0(Clone)");
  Tap(3);
  EXPECT_EQ(ActionText(), "Install");
}

TEST_F(WheelShopTest, AnUnaffordableSetKeepsThePreviewAndTheBuyOffer) {
  // One short of the price. The failed purchase must change nothing in the store and leave the
  // button usable for another try.
  OpenShop(4999);
  Tap(4);
  ASSERT_TRUE(Action()->Press());
  EXPECT_TRUE(Shown("NoMoney"));
  EXPECT_EQ(store.GetInt(keys::WheelSet(4)), 0);
  EXPECT_EQ(store.GetInt(keys::SelectedWheelsForCar(0)), 0);
  EXPECT_EQ(store.GetInt(keys::kMoney), 4999);
  EXPECT_EQ(FittedOn("RR"), "Rim4(Clone)");
  EXPECT_EQ(ActionText(), "Buy");
  EXPECT_TRUE(Action()->interactable);
}

TEST_F(WheelShopTest, TappingTheInstalledSetReportsItInstalledAndKeepsTheAction) {
  store.SetInt(keys::WheelSet(1), 1);
  OpenShop();
  Tap(1);
  ASSERT_EQ(strip->currentAction, 1);
  Tap(0);
  EXPECT_EQ(ActionText(), "Installed");
  EXPECT_FALSE(Action()->interactable);
  EXPECT_EQ(strip->currentAction, 1);
}

TEST_F(WheelShopTest, PreviewPicturesAreNumberedFromOneWithAtLeastTwoDigits) {
  // The number is the id plus one, padded to two digits and free to grow: 8 gives 09, 99 gives
  // 100. The function is static, so no shop is needed yet.
  EXPECT_EQ(WheelsPreview::PreviewPictureName(0), "WheelsPreview/wheel_01");
  EXPECT_EQ(WheelsPreview::PreviewPictureName(8), "WheelsPreview/wheel_09");
  EXPECT_EQ(WheelsPreview::PreviewPictureName(9), "WheelsPreview/wheel_10");
  EXPECT_EQ(WheelsPreview::PreviewPictureName(99), "WheelsPreview/wheel_100");
  OpenShop();
  strip->SlideRight();
  Step();
  EXPECT_EQ(ItemPart(8, 0)->GetComponent<Image>()->sprite->name, "wheel_09");
  EXPECT_EQ(ItemPart(9, 0)->GetComponent<Image>()->sprite->name, "wheel_10");
  // Set 5 opens the second page and stands where set 0 stood, so positions count from the start of
  // the page, not from the id.
  EXPECT_EQ(Item(5)->GetComponent<RectTransform>()->anchoredPosition.x, -280.0f);
}

// The right slides are made first, then the left ones; firstId is the id the page must start with
// afterwards.
struct PagingCase {
  const char* name;
  int sets;
  int rights, lefts;
  int firstId;
};

class WheelPagingTest : public WheelShopTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(WheelPagingTest, PagesGoToTheLastSet) {
  OpenShop();
  strip->wheelSetCount = GetParam().sets;
  for (int i = 0; i < GetParam().rights; ++i) strip->SlideRight();
  for (int i = 0; i < GetParam().lefts; ++i) strip->SlideLeft();
  Step();
  std::vector<int> expected;
  for (int id = GetParam().firstId; id < std::min(GetParam().firstId + 5, GetParam().sets); ++id) expected.push_back(id);
  EXPECT_EQ(PageIds(), expected);
  EXPECT_EQ(strip->startPoint, -280.0f + static_cast<float>(expected.size()) * 105.0f);
}

INSTANTIATE_TEST_SUITE_P(Rows, WheelPagingTest,
                         ::testing::Values(PagingCase{"LeftFromTheFirstPage", 30, 0, 1, 0},
                                           PagingCase{"ThirtySetsEndAtTwentyFive", 30, 7, 0, 25},
                                           PagingCase{"ThereAndBack", 30, 3, 2, 5},
                                           PagingCase{"TwelveSetsEndOnAPageOfTwo", 12, 3, 0, 10},
                                           PagingCase{"BackFromAShortLastPage", 12, 2, 1, 5},
                                           PagingCase{"TenSetsEndAtFive", 10, 3, 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WheelShopTest, TheLastSetCanBeBoughtAndInstalled) {
  OpenShop();
  for (int i = 0; i < 2; ++i) strip->SlideRight();
  Step();
  int last = kWheelSets - 1;
  ASSERT_NE(Item(last), nullptr) << "the last set is on the last page";
  Tap(last);
  EXPECT_EQ(strip->currentAction, 0);
  strip->BuyWheel();
  EXPECT_EQ(store.GetInt(keys::WheelSet(last)), 1);
  EXPECT_EQ(ActionText(), "Installed");
}

}  // namespace
}  // namespace pl::testing
