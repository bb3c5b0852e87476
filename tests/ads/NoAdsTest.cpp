/*
 * Checks what the "no_ads" key takes away and what it leaves. BuyNoAds writes the key straight
 * into the fixture's store, once before the SDK starts and once while ads are already held, and
 * the tests then read the manager's state, the network's visible banners and the list of shown
 * ads.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"

namespace pl::testing {
namespace {

using NoAdsTest = AdsFixture;

// The shop writes "no_ads" with 0: the key's presence is the purchase.
void BuyNoAds(MemoryStore& store) { store.SetInt("no_ads", 0); }

TEST_F(NoAdsTest, BoughtNoAdsKeepsInterstitialBannerAndAppOpenAwayButNotRewardedOrNative) {
  HoldFullScreenAds();
  BuyNoAds(store);
  Ads().InitAdsSdk();
  Step(3);
  EXPECT_TRUE(log.Contains(" Preload Ad Requests..."));
  EXPECT_TRUE(Ads().IsNativeAdReady()) << "the loading screen's native ad stays";
  EXPECT_TRUE(Ads().CanShowRewardAd()) << "rewarded videos are the player's choice and stay";
  EXPECT_FALSE(Ads().CanShowInterstitialAd());
  EXPECT_FALSE(Ads().HasAppOpenAd());

  Ads().RequestBannerTop();
  Step(2);
  EXPECT_TRUE(network.VisibleBanners().empty());
  EXPECT_FALSE(Ads().IsBannerShowing());

  // No frame is stepped between the call and the check, so the callback has to run inside
  // ShowInterstitial itself.
  bool closed = false;
  Ads().ShowInterstitial([&] { closed = true; });
  EXPECT_TRUE(closed) << "the caller goes on at once";
  // Imitates the player coming back to the app, a moment at which an app open ad could appear.
  engine.RaisePause(false);
  engine.RaiseFocus(true);
  Step(3);
  EXPECT_TRUE(shown.empty());

  // A rewarded ad does reach the list, which gives the empty list above its meaning; a size of one
  // also shows that nothing else slipped in.
  Ads().ShowRewarded([](bool) {});
  Step();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].format, ads::AdFormat::Rewarded);
}

TEST_F(NoAdsTest, ABuyWhileAdsAreHeldTakesDownTheBannerAndStopsTheHeldOnes) {
  HoldFullScreenAds();
  Ads().RequestBannerTop();
  Ads().RequestInterstitialAd();
  Ads().RequestAppOpenAd();
  Step();
  // The banner and the interstitial must really be there first, or their absence after the
  // purchase would prove nothing.
  ASSERT_EQ(network.VisibleBanners().size(), 1u);
  ASSERT_TRUE(Ads().IsInterstitialLoaded());

  BuyNoAds(store);
  // Nobody tells the manager about the purchase; it has to notice the key within this one frame.
  Step();
  EXPECT_TRUE(network.VisibleBanners().empty());
  EXPECT_FALSE(Ads().IsBannerShowing());
  EXPECT_FALSE(Ads().IsInterstitialLoaded()) << "the loader must not wait for an interstitial";
  Ads().ShowInterstitial();
  Ads().ShowAppOpenAdIfAvailable();
  Step(3);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace pl::testing
