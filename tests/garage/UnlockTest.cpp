#include <gtest/gtest.h>

#include <set>

#include "GarageFeatureFixture.h"
#include "garage/UnlockCarPopupOpener.h"
#include "garage/UnlockFreeCar.h"
#include "platform/engine/Random.h"

namespace pl::testing {
namespace {

// The free car offer on its own object, with the popup, its messages and the car icons.
class UnlockTest : public GarageFeatureFixture {
 protected:
  UnlockTest() {
    // Only cars 0 to 2 get an icon, so a test can reach the missing-icon case by offering car 3.
    for (int id = 0; id < 3; ++id) {
      auto icon = std::make_shared<Sprite>();
      icon->name = std::to_string(id);
      engine.resources().Add<Sprite>("CarsIcons", icon->name, icon);
    }
  }
  void OpenWithOffer(int totalCarsNumber) {
    OpenGarage();
    GameObject* popupObject = engine.CreateObject("FreeCarPopup");
    // Starts hidden, so a popup that is shown later was opened by the offer.
    popupObject->SetActive(false);
    popup = popupObject->AddComponent<UnlockFreeCar>();
    popup->garageController = garage.get();
    popup->carImage = engine.CreateObject("CarImage", popupObject->transform())->AddComponent<Image>();
    popup->carImageShadow = engine.CreateObject("CarShadow", popupObject->transform())->AddComponent<Image>();
    GameObject* watch = engine.CreateObject("WatchButton", popupObject->transform());
    popup->watchAdButton = watch->AddComponent<Button>();
    popup->adNotAvailablePopup = Panel(engine, "AdNotAvailable", false);
    popup->adSuccessPopup = Panel(engine, "AdSuccess", false);
    GameObject* opener = engine.CreateObject("Offer");
    // Stays off until the car count and the popup are set, since the offer runs on activation and
    // would otherwise start without them.
    opener->SetActive(false);
    offer = opener->AddComponent<UnlockCarPopupOpener>();
    offer->totalCarsNumber = totalCarsNumber;
    offer->unlockFreeCarPopup = popup.get();
    opener->SetActive(true);
    Step();
  }
  // Marks all cars below upTo as owned first, then puts the listed ones up for sale. Ids from upTo
  // on keep what the store held.
  void ForSale(std::initializer_list<int> ids, int upTo) {
    for (int id = 0; id < upTo; ++id) store.SetInt(keys::BoughtCar(id), 0);
    for (int id : ids) store.SetInt(keys::BoughtCar(id), 1);
  }

  Ref<UnlockFreeCar> popup;
  Ref<UnlockCarPopupOpener> offer;
};

// possible is the full set of ids that may come out, with -1 for no offer.
struct DrawCase {
  const char* name;
  std::vector<int> forSale;
  std::set<int> possible;
};

class RandomCarTest : public UnlockTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(RandomCarTest, DrawsBelowTheLastIdAndFallsBackToTheHighestForSale) {
  OpenWithOffer(10);
  for (int id = 0; id < 10; ++id) store.SetInt(keys::BoughtCar(id), 0);
  for (int id : GetParam().forSale) store.SetInt(keys::BoughtCar(id), 1);
  std::set<int> seen;
  // The sets must be equal, so an id that never comes up fails as well as a wrong one. With nine
  // values to draw from, the chance of missing one in 300 tries is negligible.
  for (int i = 0; i < 300; ++i) seen.insert(offer->GetRandomCarID());
  EXPECT_EQ(seen, GetParam().possible);
}

// With ten cars the draw covers 0 to 8. For {2, 6} a draw of 2 or 6 is taken as it is, and any
// other falls back to 6. Car 9 lies outside both the draw and the fallback, so it gives -1 even
// when it is the only one for sale.
INSTANTIATE_TEST_SUITE_P(Rows, RandomCarTest,
                         ::testing::Values(DrawCase{"FreshInstall", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8}},
                                           DrawCase{"OneForSale", {4}, {4}},
                                           DrawCase{"MissesFallBackToTheHighest", {2, 6}, {2, 6}},
                                           DrawCase{"OnlyTheLastIdForSale", {9}, {-1}},
                                           DrawCase{"AllOwned", {}, {-1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnlockTest, TheFreeInstallFallbackOfferIsTheHighestCarBelowTheLast) {
  // Car 0 is owned, so a draw of 0 falls back to the scan: 8 with ten cars.
  OpenWithOffer(10);
  int fallbacks = 0;
  for (int seed = 0; seed < 200 && fallbacks == 0; ++seed) {
    // Seeding twice with the same number lets the test see the draw in advance: r is the value
    // that GetRandomCarID is about to get.
    engine.random().Seed(seed);
    int r = engine.random().Range(0, 9);
    engine.random().Seed(seed);
    int offered = offer->GetRandomCarID();
    if (r == 0) {
      EXPECT_EQ(offered, 8);
      ++fallbacks;
    }
  }
  // Fails if none of the 200 seeds drew a 0, in which case the loop would have checked nothing.
  EXPECT_EQ(fallbacks, 1);
}

TEST_F(UnlockTest, WithoutAVideoOrACarForSaleNothingIsOffered) {
  OpenWithOffer(3);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Init Video Car Offert: Cars not available"));
  EXPECT_FALSE(Shown("FreeCarPopup"));

  // Now a video is ready but all three cars are owned, so the second activation gets past the
  // first check and stops at the next one.
  RewardedReady();
  ForSale({}, 3);
  offer->gameObject()->SetActive(false);
  offer->gameObject()->SetActive(true);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Not available cars to unlock"));
  EXPECT_FALSE(Shown("FreeCarPopup"));
}

TEST_F(UnlockTest, AnOfferWithoutAnIconOpensNoPopup) {
  OpenWithOffer(5);
  RewardedReady();
  ForSale({3}, 5);  // there are icons for cars 0 to 2 only
  offer->gameObject()->SetActive(false);
  offer->gameObject()->SetActive(true);
  // The id is kept before the icon is looked up, so a set carIdForRewarded does not mean that a
  // popup is open. Car 3 is certain here, as it is the only one for sale.
  EXPECT_EQ(offer->carIdForRewarded, 3);
  EXPECT_FALSE(Shown("FreeCarPopup"));
}

TEST_F(UnlockTest, AWatchedVideoMakesTheCarOwnedShownAndSelected) {
  ReturningPlayer(0);
  OpenWithOffer(3);
  RewardedReady();
  ForSale({1}, 3);
  offer->gameObject()->SetActive(false);
  offer->gameObject()->SetActive(true);
  ASSERT_TRUE(Shown("FreeCarPopup"));
  EXPECT_EQ(popup->carId, 1);
  EXPECT_EQ(Named("CarImage")->GetComponent<Image>()->sprite->name, "1");
  EXPECT_EQ(Named("CarShadow")->GetComponent<Image>()->sprite->name, "1");
  store.SetInt(keys::SelectedWheelsForCar(1), 7);
  Step();

  ASSERT_TRUE(Named("WatchButton")->GetComponent<Button>()->Press());
  Step(3);
  EXPECT_EQ(store.GetInt(keys::BoughtCar(1)), 0);
  EXPECT_EQ(store.GetInt(keys::kSelectedCarId), 1);
  EXPECT_EQ(garage->currentCarId, 1);
  EXPECT_EQ(ShownCar()->name, "Bravo(Clone)");
  EXPECT_FALSE(Shown("BuyPanel"));
  EXPECT_FALSE(Shown("FreeCarPopup"));
  EXPECT_TRUE(Shown("AdSuccess"));
  EXPECT_EQ(FittedOn("FL"), "Rim7(Clone)");
  EXPECT_EQ(store.GetInt(keys::kMoney), 0) << "free";
}

enum class VideoMiss { Gone, Skipped, ShowFails };

std::string MissName(VideoMiss miss) {
  return miss == VideoMiss::Gone ? "Gone" : miss == VideoMiss::Skipped ? "Skipped" : "ShowFails";
}

class MissedVideoTest : public UnlockTest, public ::testing::WithParamInterface<VideoMiss> {};

TEST_P(MissedVideoTest, TellsThePlayerAndKeepsTheOffer) {
  OpenWithOffer(3);
  RewardedReady();
  ForSale({1}, 3);
  offer->gameObject()->SetActive(false);
  offer->gameObject()->SetActive(true);
  ASSERT_TRUE(Shown("FreeCarPopup"));
  Step();
  for (const char* unit : {"default", "f0-rewarded"}) {
    if (GetParam() == VideoMiss::Gone) network.SetFill(unit, false);
    network.SetRewardWatched(unit, GetParam() != VideoMiss::Skipped);
    network.SetShowFails(unit, GetParam() == VideoMiss::ShowFails);
  }
  if (GetParam() == VideoMiss::Gone) {
    Ads().ShowRewarded();  // the video is used up elsewhere and no new one fills
    Step(3);
    ASSERT_FALSE(Ads().CanShowRewardAd());
  }
  ASSERT_TRUE(Named("WatchButton")->GetComponent<Button>()->Press());
  Step(3);
  EXPECT_EQ(store.GetInt(keys::BoughtCar(1)), 1) << "still for sale";
  EXPECT_TRUE(Shown("AdNotAvailable")) << "the player is told";
  EXPECT_TRUE(Shown("FreeCarPopup")) << "and the offer kept";
  EXPECT_FALSE(Shown("AdSuccess"));
}

INSTANTIATE_TEST_SUITE_P(Misses, MissedVideoTest,
                         ::testing::Values(VideoMiss::Gone, VideoMiss::Skipped, VideoMiss::ShowFails),
                         [](const auto& info) { return MissName(info.param); });

class MapUnlockTest : public GarageFeatureFixture {};

TEST_F(MapUnlockTest, TheLockedMapAppearsWithAVideoAndItsRewardUnlocksWithoutLoading) {
  OpenGarage();
  EXPECT_FALSE(Shown("DesertMapButton"));
  Step(3);
  EXPECT_EQ(engine.FindObjectOfType<AdsManager>(), nullptr) << "the watcher starts no ads manager";
  EXPECT_FALSE(Shown("DesertMapButton"));

  RewardedReady();
  Step();
  EXPECT_TRUE(Shown("DesertMapButton"));
  EXPECT_TRUE(Shown("DesertMapLock"));
  // The map is locked, so this call plays the video. Its reward stores 1, which means unlocked
  // despite the key's name.
  garage->LoadVideoForMap("DesertMap");
  Step(3);
  EXPECT_EQ(store.GetInt(keys::kDesertMapLocked), 1);
  EXPECT_FALSE(Shown("DesertMapLock"));
  // Leaves a full second for a scene change, to show that the reward only removes the lock. The
  // same call made again then loads the map.
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Garage");

  garage->LoadVideoForMap("DesertMap");
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "DesertMap");
}

TEST_F(MapUnlockTest, AnUnlockedMapLoadsDirectlyAndAVideoClosedEarlyKeepsTheLock) {
  store.SetInt(keys::kDesertMapLocked, 1);
  OpenGarage();
  EXPECT_TRUE(Shown("DesertMapButton"));
  EXPECT_FALSE(Shown("DesertMapLock"));
  // Locks the map again after the garage has opened, so the call below has to go by the stored
  // value at that moment.
  store.SetInt(keys::kDesertMapLocked, 0);
  auto config = network.Config();
  // The video will play but end without a reward. The setting goes in before the video is made
  // ready.
  config.EditUnit("f0-rewarded").rewardWatched = false;
  network.SetConfig(config);
  RewardedReady();
  garage->LoadVideoForMap("DesertMap");
  Step(3);
  EXPECT_EQ(store.GetInt(keys::kDesertMapLocked), 0);

  store.SetInt(keys::kDesertMapLocked, 1);
  garage->LoadVideoForMap("DesertMap");
  StepSeconds(1.0f);
  EXPECT_EQ(engine.scenes().activeSceneName(), "DesertMap");
}

}  // namespace
}  // namespace pl::testing
