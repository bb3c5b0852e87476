#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ads/AdsFixture.h"
#include "ads/AdsScenes.h"
#include "content/Content.h"
#include "garage/CameraRotate.h"
#include "garage/ColorPicker.h"
#include "garage/GarageController.h"
#include "garage/ObjectColor.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/Notifications.h"
#include "platform/store/ColorValue.h"
#include "progress/Keys.h"

namespace pl::testing {
namespace {

// The environment variable takes precedence over the path fixed at build time. A variable that is
// set but empty still counts and gives an empty path, making the data directory relative to the
// working directory.
std::filesystem::path SourceDir() {
  const char* dir = std::getenv("PITLANE_SOURCE_DIR");
  return dir ? dir : PITLANE_SOURCE_DIR_BUILT;
}

// Records what is scheduled and never removes anything, so the count covers the whole test.
class CountedNotifications : public services::Notifications {
 public:
  void Schedule(const services::Notification& n) override { scheduled.push_back(n); }
  std::vector<services::Notification> Pending() const override { return scheduled; }
  std::vector<services::Notification> scheduled;
};

// The shipped garage scene, driven through its buttons as a player's taps drive it.
class GarageSceneTest : public AdsFixture {
 protected:
  GarageSceneTest() {
    engine.SetService<services::Notifications>(&notifications);
    LoadContent(engine, SourceDir() / "data");
    LoadAdsAssets(engine, SourceDir() / "data");
    RegisterContentScenes(engine);
  }
  ~GarageSceneTest() override { engine.SetService<services::Notifications>(nullptr); }

  void Open() {
    LoadNow("Garage");
    Step();
  }
  void Press(const std::string& name) {
    GameObject* go = Named(name);
    ASSERT_NE(go, nullptr) << name;
    ASSERT_TRUE(go->GetComponent<Button>()->Press()) << name;
    Step();
  }
  void RewardedReady() {
    Ads().RequestRewardedAd();
    Step(2);
    ASSERT_TRUE(Ads().CanShowRewardAd());
  }
  Color ShownBodyColor() {
    GameObject* car = engine.FindObjectOfType<GarageController>()->currentCar();
    return car->GetComponentInChildren<ObjectColor>()->material->color();
  }

  CountedNotifications notifications;
};

TEST_F(GarageSceneTest, TheCarPanelsWorkThroughTheirButtons) {
  Open();
  Press("RimsButton");
  EXPECT_TRUE(Shown("RimsPanel"));
  EXPECT_FALSE(Shown("LeftArrow"));
  Press("WheelPreview_1");
  EXPECT_EQ(TextOf("WheelsActionText"), "Buy");
  Press("WheelsActionButton");
  EXPECT_EQ(store.GetInt(keys::WheelSet(1)), 1);
  EXPECT_EQ(store.GetInt(keys::SelectedWheelsForCar(0)), 1);

  Press("EngineButton");
  EXPECT_FALSE(Shown("RimsPanel"));
  EXPECT_EQ(TextOf("StageNitro"), "STAGE 1");
  Press("NitroBuyButton");
  EXPECT_EQ(TextOf("StageNitro"), "STAGE 2");
  EXPECT_EQ(store.GetInt(keys::kMoney), 0);

  Press("PaintButton");
  auto* orbit = Named("Main Camera")->GetComponent<CameraRotate>();
  EXPECT_FALSE(orbit->working);
  auto* picker = Named("PaintPanel")->GetComponent<ColorPicker>();
  picker->SetColor({1, 0, 0, 1});
  picker->ApplyColor();
  picker->ApplyColor();
  EXPECT_EQ(ShownBodyColor(), Color(1, 0, 0, 1)) << "the scene's picker reaches the body's receiver";
  EXPECT_EQ(ReadColor(store, keys::PaintCar(0)), Color(1, 0, 0, 1));
  Press("PaintButton");
  EXPECT_TRUE(orbit->working);
  EXPECT_TRUE(Shown("LeftArrow"));
}

TEST_F(GarageSceneTest, ADueDailyBonusOpensAtStartAndItsClaimPaysAndCloses) {
  Open();  // the first launch: nothing opens by itself
  EXPECT_FALSE(Shown("DailyBonus"));
  // The first launch is over, so this start runs the daily check and finds a bonus due.
  Open();
  ASSERT_TRUE(Shown("DailyBonus"));
  StepSeconds(0.6f);
  Press("DailySlot1Claim");
  EXPECT_EQ(store.GetInt(keys::kMoney), 10500);
  EXPECT_EQ(TextOf("Money"), "10500");
  EXPECT_FALSE(Shown("DailyBonus"));
  EXPECT_EQ(notifications.scheduled.size(), 1u);
  Press("DailyButton");
  EXPECT_TRUE(Shown("DailySlot1Check"));
  // The timer reads one day, zero hours, minutes and seconds.
  EXPECT_EQ(TextOf("DailySlot2Timer"), "Daily Bonus: 1.00:00:00");
}

TEST_F(GarageSceneTest, AFreeCarIsOfferedOnReturningToTheGarageScreenWithAVideo) {
  Open();
  // The video has to be ready before the return to the garage screen, because the offer depends on
  // it.
  RewardedReady();
  Press("SettingsButton");
  Press("SettingsAboutButton");
  EXPECT_FALSE(Shown("MoneyHolder"));
  EXPECT_EQ(network.VisibleBanners().size(), 1u);
  Press("AboutBackButton");
  ASSERT_TRUE(Shown("FreeCarPopup"));
  // The popup picture is named after the offered car's id, so the test works whichever car is
  // offered.
  int offered = std::stoi(Named("FreeCarImage")->GetComponent<Image>()->sprite->name);
  Press("WatchAdButton");
  Step(3);
  EXPECT_TRUE(Shown("AdSuccessPopup"));
  EXPECT_FALSE(Shown("FreeCarPopup"));
  // Zero means the car is owned, which is also why the buy panel stays hidden.
  EXPECT_EQ(store.GetInt(keys::BoughtCar(offered)), 0);
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), offered);
  EXPECT_FALSE(Shown("BuyPanel"));
  Press("AdSuccessOkButton");
  EXPECT_FALSE(Shown("AdSuccessPopup"));
}

}  // namespace
}  // namespace pl::testing
