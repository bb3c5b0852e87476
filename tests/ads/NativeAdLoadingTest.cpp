#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/AdsScenes.h"
#include "ads/NativeAdLoading.h"
#include "platform/engine/ui/Canvas.h"

namespace pl::testing {
namespace {

class NativeAdLoadingTest : public AdsFixture {
 protected:
  NativeAdLoadingTest() {
    for (bool loadingScreen : {true, false})
      engine.scenes().Register(loadingScreen ? "LoadScreen" : "Garage", [this, loadingScreen](Engine& e) {
        GameObject* canvas = e.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        screen = BuildNativeAdPanel(e, canvas->transform(), loadingScreen);
        screen->adHeld.AddListener([this] { ++releases; });
      });
  }

  // ASSERT_TRUE leaves just this helper, so after a failure here the calling test still runs on.
  void MakeNativeAdReady() {
    Ads().RequestNativeAd();
    Step();
    ASSERT_TRUE(Ads().IsNativeAdReady());
  }

  // The panel starts inactive, so a search limited to active objects would miss it.
  GameObject* Panel() const { return engine.FindIncludingInactive("Canvas/NativeAdLoading/AdNativePanel"); }
  std::vector<std::string> RegistrationLines() const { return Lines({" not reg"}); }

  int releases = 0;
  NativeAdLoading* screen = nullptr;
};

TEST_F(NativeAdLoadingTest, ReadyAdIsLaidOutAtTheFirstFrameAndTheLoadIsReleasedAfterThreeSeconds) {
  MakeNativeAdReady();
  LoadNow("LoadScreen");
  ASSERT_TRUE(Panel());
  EXPECT_FALSE(Panel()->activeSelf()) << "hidden from creation";
  Step();
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(screen->TakenAd(), Ads().nativeAd);
  EXPECT_EQ(screen->adHeadline->text, "Pitlane Test Ad");
  EXPECT_EQ(screen->adCallToAction->text, "Install");
  EXPECT_EQ(screen->adAdvertiser->text, "Test Advertiser");
  for (RawImage* image : {screen->adIcon.get(), screen->adChoices.get()}) {
    ASSERT_TRUE(image->texture);
    EXPECT_EQ(image->texture->rgba.size(), 4u);
  }
  EXPECT_EQ(screen->adIcon->texture->rgba[0], 242) << "the icon's colour, 0.95";
  EXPECT_TRUE(RegistrationLines().empty());

  StepSeconds(2.9f);
  EXPECT_EQ(releases, 0);
  StepSeconds(0.2f);
  EXPECT_EQ(releases, 1);
}

TEST_F(NativeAdLoadingTest, WithoutAReadyAdNothingIsShownAndNothingIsReleased) {
  LoadNow("LoadScreen");
  Step();
  Ads().RequestNativeAd();
  StepSeconds(4.0f);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_FALSE(screen->TakenAd());
  EXPECT_EQ(releases, 0);
  EXPECT_TRUE(Ads().IsNativeAdReady()) << "the ad arrived after the screen looked: no second look";
}

TEST_F(NativeAdLoadingTest, RefusedRegistrationsAreLoggedInOrderAndTheAdIsStillShown) {
  auto config = network.Config();
  config.EditUnit("f0-native").native.refusedRegistrations = {ads::NativeAsset::Advertiser, ads::NativeAsset::Icon,
                                                              ads::NativeAsset::Headline, ads::NativeAsset::CallToAction,
                                                              ads::NativeAsset::AdChoicesLogo};
  network.SetConfig(config);
  MakeNativeAdReady();
  LoadNow("Garage");
  Step();
  EXPECT_EQ(RegistrationLines(), (std::vector<std::string>{"icon not reg", "adcgoice not reg", "headline not reg",
                                                           "call to action not reg", "advertiser not reg"}));
  EXPECT_TRUE(Panel()->activeSelf());
  StepSeconds(4.0f);
  EXPECT_EQ(releases, 0) << "only the loading screen's instance releases the load";
}

TEST_F(NativeAdLoadingTest, EveryScreenShowsTheSameAdUntilTheManagerReplacesIt) {
  MakeNativeAdReady();
  LoadNow("Garage");
  Step();
  auto first = screen->TakenAd();
  Ads().PreloadAdRequests();
  LoadNow("LoadScreen");
  Step();
  // The second load has put the LoadScreen panel into screen, so this compares the ads taken by
  // two different panels.
  EXPECT_EQ(screen->TakenAd(), first);
}

}  // namespace
}  // namespace pl::testing
