/*
 * Checks when a test banner counts as visible and what a native ad hands to the game. The network
 * runs in immediate mode, so LoadAd answers before it returns and the results can be checked on
 * the next line. For the same reason handlers must be added, and fill settings or configuration
 * made, before the load. Failures are produced by turning off the fill of a single ad unit.
 */
#include <gtest/gtest.h>

#include "platform/ads_sdk/TestAdNetwork.h"

namespace pl::ads {
namespace {

class BannerAndNativeTest : public ::testing::Test {
 protected:
  BannerAndNativeTest() { network.SetImmediate(true); }
  TestAdNetwork network;
};

TEST_F(BannerAndNativeTest, BannerIsOnScreenWhileLoadedShownAndAlive) {
  auto banner = network.CreateBannerView("banner-a", AdSize::Banner(), AdPosition::Top);
  int loaded = 0;
  banner->Loaded.Add([&] { ++loaded; });
  banner->LoadFailed.Add([](const LoadAdError&) { ADD_FAILURE() << "banner should fill"; });
  EXPECT_TRUE(network.VisibleBanners().empty()) << "nothing shows before a load";

  // Loading alone puts the banner on screen; no call to Show is needed.
  banner->LoadAd({});
  EXPECT_EQ(loaded, 1);
  auto visible = network.VisibleBanners();
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].adUnitId, "banner-a");
  EXPECT_EQ(visible[0].size, (AdSize{320, 50}));
  EXPECT_EQ(visible[0].position, AdPosition::Top);

  banner->Hide();
  EXPECT_TRUE(network.VisibleBanners().empty());
  banner->Show();
  EXPECT_EQ(network.VisibleBanners().size(), 1u);
  banner->Destroy();
  EXPECT_TRUE(network.VisibleBanners().empty());
  // Show and LoadAd after Destroy must have no effect: the banner stays hidden and loaded stays at
  // 1, so no second answer came either.
  banner->Show();
  banner->LoadAd({});
  EXPECT_TRUE(network.VisibleBanners().empty()) << "a destroyed banner stays off screen";
  EXPECT_EQ(loaded, 1);
}

TEST_F(BannerAndNativeTest, DroppedBannerLeavesTheScreen) {
  auto banner = network.CreateBannerView("banner-a", AdSize::Banner(), AdPosition::Top);
  banner->LoadAd({});
  ASSERT_EQ(network.VisibleBanners().size(), 1u);
  // Destroy is not called here; letting go of the handle has to be enough to clear the screen.
  banner.reset();
  EXPECT_TRUE(network.VisibleBanners().empty());
}

TEST_F(BannerAndNativeTest, UnfilledBannerFailsAndStaysHidden) {
  network.SetFill("banner-a", false);
  auto banner = network.CreateBannerView("banner-a", AdSize::Banner(), AdPosition::Top);
  std::optional<LoadAdError> error;
  banner->LoadFailed.Add([&](const LoadAdError& e) { error = e; });
  banner->LoadAd({});
  // Stops the test if no error came, since the next line reads through the optional.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, AdErrorCode::NoFill);
  EXPECT_TRUE(network.VisibleBanners().empty());
}

TEST_F(BannerAndNativeTest, NativeAdCarriesTheConfiguredAssets) {
  TestAdNetworkConfig config;
  // The lookup creates the unit's entry and content refers into it, so these edits land in config.
  // They have to be complete before SetConfig passes it on.
  NativeAdContent& content = config.adUnits["native-a"].native;
  content.headline = "Drift Kings";
  content.advertiser = "Kart Co";
  content.icon.color = {0.0f, 1.0f, 0.0f, 1.0f};
  content.refusedRegistrations = {NativeAsset::Advertiser};
  network.SetConfig(config);

  auto loader = network.CreateNativeAdLoader("native-a");
  std::shared_ptr<NativeAd> ad;
  loader->NativeAdLoaded.Add([&](const std::shared_ptr<NativeAd>& a) { ad = a; });
  loader->LoadAd({});
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->HeadlineText(), "Drift Kings");
  EXPECT_EQ(ad->AdvertiserText(), "Kart Co");
  // The configuration above leaves this text alone, so "Install" is the built-in default.
  EXPECT_EQ(ad->CallToActionText(), "Install");
  // Index 1 is the green channel, set to 1.0 above; the empty path means that the icon is a plain
  // colour and not an image file.
  EXPECT_EQ(ad->IconImage().color[1], 1.0f);
  EXPECT_TRUE(ad->IconImage().path.empty());

  // The ids are arbitrary non-zero numbers; 0 stands for no object.
  EXPECT_TRUE(ad->RegisterIconImageGameObject(11));
  EXPECT_TRUE(ad->RegisterAdChoicesLogoGameObject(12));
  EXPECT_TRUE(ad->RegisterHeadlineTextGameObject(13));
  EXPECT_TRUE(ad->RegisterCallToActionGameObject(14));
  EXPECT_FALSE(ad->RegisterAdvertiserTextGameObject(15)) << "refused by the configuration";
  // Registering the headline with 13 worked above, so it is the id 0 that is refused here and not
  // the asset.
  EXPECT_FALSE(ad->RegisterHeadlineTextGameObject(0)) << "a null object is refused";
  ad->Destroy();
  // The very call that succeeded before Destroy now fails.
  EXPECT_FALSE(ad->RegisterIconImageGameObject(11));
}

TEST_F(BannerAndNativeTest, NativeLoaderReportsFailureAndCanLoadAgain) {
  network.SetFill("native-a", false);
  auto loader = network.CreateNativeAdLoader("native-a");
  int loaded = 0;
  std::vector<AdErrorCode> errors;
  loader->NativeAdLoaded.Add([&](const std::shared_ptr<NativeAd>&) { ++loaded; });
  loader->LoadFailed.Add([&](const LoadAdError& e) { errors.push_back(e.code); });
  // The same loader is used twice with the fill switched in between: the first load adds one
  // NoFill, the second one ad, and neither sets off the other's handler.
  loader->LoadAd({});
  network.SetFill("native-a", true);
  loader->LoadAd({});
  EXPECT_EQ(errors, std::vector<AdErrorCode>{AdErrorCode::NoFill});
  EXPECT_EQ(loaded, 1);
}

}  // namespace
}  // namespace pl::ads
