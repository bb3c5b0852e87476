#include "shell/loading/TransitionLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "ads/AdsManager.h"
#include "ads/AdsScenes.h"
#include "platform/ads_sdk/TestAdNetwork.h"

#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "shell/loading/PressAnyKeyToContinue.h"
#include "shell/loading/ProgressBar.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// Scenes "Start", "Target", "Other" and the two loading scenes, with a record of every switch.
class LoaderTest : public SceneFixture {
 protected:
  LoaderTest() {
    for (const char* name : {"Start", "Target", "Other"})
      engine.scenes().Register(name, [name](Engine& e) { e.CreateObject(std::string(name) + "Marker"); });
    engine.scenes().Register("LoadScreen", [](Engine& e) { AddBar(e); });
    engine.scenes().Register("LoadScreenPressToContinue", [](Engine& e) {
      AddBar(e);
      GameObject* prompt = e.CreateObject("Prompt");
      prompt->AddComponent<Text>()->text = "PRESS ANY KEY";
      prompt->AddComponent<PressAnyKeyToContinue>();
    });
    engine.scenes().sceneLoaded.push_back([this](const std::string& name) { switches.push_back(name); });
    LoadNow("Start");
    switches.clear();
  }

  static void AddBar(Engine& e) {
    GameObject* bar = e.CreateObject("Bar");
    auto* slider = bar->AddComponent<Slider>();
    slider->maxValue = 100.0f;
    bar->AddComponent<ProgressBar>();
  }

  TransitionLoader* Loader() { return TransitionLoader::Instance(); }
  const std::string& Active() { return engine.scenes().activeSceneName(); }

  // Steps until `scene` is active (at most `limit` frames), noting progressPercent after each frame.
  int StepUntil(const std::string& scene, int limit = 600) {
    int frames = 0;
    while (Active() != scene && frames < limit) {
      Step();
      ++frames;
      progress.push_back(Loader()->progressPercent);
    }
    return frames;
  }

  std::vector<std::string> switches;
  std::vector<int> progress;
};

TEST_F(LoaderTest, WithAnInterstitialTheLoadingScenePausesBeforeAndAfterIt) {
  ads::TestAdNetwork network;
  network.SetImmediate(true);
  double shownAt = -1.0;
  network.SetPresenter([&](const ads::FullScreenAdInfo&, std::function<void()> onClosed) {
    shownAt = engine.time().time();
    onClosed();
  });
  engine.SetService<ads::AdsSdk>(&network);
  struct Unset {
    Engine& e;
    ~Unset() { e.SetService<ads::AdsSdk>(nullptr); }
  } unset{engine};
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  LoadAdsAssets(engine, std::filesystem::path(source ? source : PITLANE_SOURCE_DIR_BUILT) / "data");
  AdsManager::Instance()->RequestInterstitialAd();
  Step(3);
  ASSERT_TRUE(AdsManager::Instance()->IsInterstitialLoaded());

  Loader()->LoadLevel("Target", TransitionLoader::kLoadScreen);
  Step();
  ASSERT_EQ(Active(), "LoadScreen");
  double loadScreenAt = engine.time().time();
  StepUntil("Target");
  double targetAt = engine.time().time();
  ASSERT_GT(shownAt, 0.0);
  EXPECT_GE(shownAt - loadScreenAt, 1.5 - 1e-6);
  EXPECT_GE(targetAt - shownAt, 1.0);
  EXPECT_LT(targetAt - loadScreenAt, 3.0);
}

TEST_F(LoaderTest, OneLoaderSurvivesEveryLoad) {
  TransitionLoader* first = Loader();
  EXPECT_EQ(first, Loader());
  first->LoadLevel("Target", TransitionLoader::kLoadScreen);
  StepUntil("Target");
  EXPECT_EQ(Loader(), first);
  EXPECT_EQ(engine.FindObjectsOfType<TransitionLoader>(true).size(), 1u);
}

TEST_F(LoaderTest, GoesThroughTheLoadingSceneWithProgressFromZeroToNinety) {
  Loader()->LoadLevel("Target", false, TransitionLoader::kLoadScreen);
  EXPECT_EQ(Loader()->progressPercent, 0);
  EXPECT_LE(StepUntil("Target"), 10);  // no interstitial: no pause
  EXPECT_EQ(switches, (std::vector<std::string>{"LoadScreen", "Target"}));
  EXPECT_NE(engine.Find("TargetMarker"), nullptr);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_EQ(progress.back(), 90);
  Step();  // the routine ends on the frame after the switch
  EXPECT_FALSE(Loader()->loading());

  // The next load starts from 0 again, and the loading scene's bar follows.
  Loader()->LoadLevel("Other", TransitionLoader::kLoadScreen);
  EXPECT_EQ(Loader()->progressPercent, 0);
  float barMax = 0.0f;
  while (Active() != "Other") {
    Step();
    if (GameObject* bar = engine.Find("Bar")) barMax = std::max(barMax, bar->GetComponent<Slider>()->value());
  }
  EXPECT_GT(barMax, 0.0f);
}

TEST_F(LoaderTest, ActivateSceneDoesNotChangeALoadTheGameStarted) {
  Loader()->LoadLevel("Target", TransitionLoader::kLoadScreen);
  int plain = StepUntil("Target");
  Loader()->LoadLevel("Other", TransitionLoader::kLoadScreen);
  Loader()->ActivateScene();
  Step();
  Loader()->ActivateScene();
  int activated = 1 + StepUntil("Other");
  EXPECT_EQ(activated, plain);
}

TEST_F(LoaderTest, ManualLoadWaitsAtSeventyFiveForAKeyAndRaisesTheEventOnce) {
  int raised = 0;
  Loader()->LoadLevel("Target", true, "LoadScreenPressToContinue");
  Loader()->waitingForActivation.AddListener([&] { ++raised; });
  Step();
  ASSERT_EQ(Active(), "LoadScreenPressToContinue");
  Step();
  auto* prompt = engine.Find("Prompt")->GetComponent<PressAnyKeyToContinue>();
  EXPECT_FALSE(prompt->text->enabled);
  std::vector<int> seen;
  for (int i = 0; i < 30; ++i) {
    Step();
    seen.push_back(Loader()->progressPercent);
    if (raised == 0) {
      EXPECT_FALSE(prompt->text->enabled);
    }
  }
  EXPECT_EQ(Active(), "LoadScreenPressToContinue");
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(prompt->sceneIsReady);
  EXPECT_TRUE(prompt->text->enabled);
  EXPECT_EQ(seen.back(), 75);
  for (int p : seen) EXPECT_LE(p, 100);

  engine.input().KeyDown("space");
  StepUntil("Target", 10);
  EXPECT_EQ(Active(), "Target");
  EXPECT_EQ(raised, 1);
  Step();
  EXPECT_EQ(Loader()->waitingForActivation.runtimeListenerCount(), 0);
}

TEST_F(LoaderTest, ANewLoadReplacesAWaitingOne) {
  Loader()->LoadLevel("Target", true, "LoadScreenPressToContinue");
  for (int i = 0; i < 30; ++i) Step();
  ASSERT_EQ(Active(), "LoadScreenPressToContinue");
  Loader()->LoadLevel("Other", TransitionLoader::kLoadScreen);
  EXPECT_EQ(Loader()->progressPercent, 0);
  StepUntil("Other");
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_EQ(switches, (std::vector<std::string>{"LoadScreenPressToContinue", "LoadScreen", "Other"}));
}

TEST_F(LoaderTest, AnUnknownTargetIsLoggedAndEndsInTheGarage) {
  engine.scenes().Register("Garage", [](Engine& e) { e.CreateObject("GarageMarker"); });
  Loader()->LoadLevel("Nowhere", TransitionLoader::kLoadScreen);
  StepUntil("Garage", 60);
  EXPECT_EQ(Active(), "Garage");
  EXPECT_EQ(switches, (std::vector<std::string>{"LoadScreen", "Garage"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "There is no scene 'Nowhere' to load: going back to the garage"));
  Step();
  EXPECT_FALSE(Loader()->loading());
}

TEST_F(LoaderTest, WithoutAGarageAnUnknownTargetStaysOnTheLoadingScene) {
  Loader()->LoadLevel("Nowhere", TransitionLoader::kLoadScreen);
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(Active(), "LoadScreen");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
  EXPECT_FALSE(Loader()->loading());
  Loader()->LoadLevel("Target", TransitionLoader::kLoadScreen);
  StepUntil("Target");
  EXPECT_EQ(Active(), "Target");
}

}  // namespace
}  // namespace pl::testing
