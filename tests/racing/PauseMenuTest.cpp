// The driving scenes' pause: time stands still under its panel on a race, RESTART and GARAGE
// leave with time running again, and the game losing focus pauses.
#include <gtest/gtest.h>

#include <string>

#include "TrackFixture.h"
#include "content/tracks/TrackNames.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/ui/Button.h"
#include "racing/PauseMenu.h"
#include "racing/RaceManager.h"

namespace pl::testing {
namespace {

class Pause : public TrackFixture {
 protected:
  void Open() {
    car = StartRace(tracks::kWinterCircuit);
    ASSERT_TRUE(car);
    menu = engine.Find(PauseMenu::kObjectName)->GetComponent<PauseMenu>();
    rm = engine.Find(RaceManager::kObjectName)->GetComponent<RaceManager>();
    car->externalController = true;
    car->gasInput = 1.0f;
    car->brakeInput = car->handbrakeInput = 0.0f;
    rm->isCount = true;
    Step(60);
  }
  bool Press(const char* name) {
    GameObject* go = engine.Find(name);
    return go && go->GetComponent<Button>()->Press();
  }
  bool PanelShown() { return engine.Find("PausePanel") != nullptr; }

  CarController* car = nullptr;
  PauseMenu* menu = nullptr;
  RaceManager* rm = nullptr;
};

TEST_F(Pause, TimeStandsStillUnderThePanelAndRunsOnAfterResume) {
  AudioOptions noMix;
  noMix.enabled = false;
  AudioSystem& audio = AudioSystem::Install(engine, noMix);
  Open();
  EXPECT_FALSE(PanelShown());
  ASSERT_TRUE(Press("PauseButton"));
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(engine.Find("PauseButton")) << "hidden while the panel shows";
  EXPECT_TRUE(audio.worldMuted()) << "the cars fall silent";
  Vec3 at = car->transform()->position();
  float clock = rm->allTime;
  Step(120);
  EXPECT_EQ(rm->allTime, clock);
  EXPECT_LT(glm::distance(car->transform()->position(), at), 1e-4f) << "the car stands still";
  ASSERT_TRUE(Press("ResumeButton"));
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(audio.worldMuted());
  Step(30);
  EXPECT_GT(rm->allTime, clock + 0.4f);
  EXPECT_GT(glm::distance(car->transform()->position(), at), 1.0f);
}

TEST_F(Pause, LosingFocusOrGoingToTheBackgroundPauses) {
  for (bool focus : {true, false}) {
    SCOPED_TRACE(focus ? "focus" : "background");
    Open();
    if (focus) engine.RaiseFocus(false);
    else engine.RaisePause(true);
    EXPECT_TRUE(menu->paused());
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    if (focus) engine.RaiseFocus(true);
    else engine.RaisePause(false);
    EXPECT_TRUE(menu->paused()) << "coming back leaves the panel for the player to close";
    menu->Resume();
  }
}

TEST_F(Pause, RestartAndGarageLeaveWithTimeRunning) {
  struct Case {
    const char* button;
    const char* scene;
  } cases[] = {{"PauseRestartButton", tracks::kWinterCircuit}, {"PauseGarageButton", "Garage"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Open();
    ASSERT_TRUE(Press("PauseButton"));
    ASSERT_TRUE(Press(c.button));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    Step(30);
    EXPECT_EQ(engine.scenes().activeSceneName(), c.scene);
  }
}

}  // namespace
}  // namespace pl::testing
