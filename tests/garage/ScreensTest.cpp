#include <gtest/gtest.h>

#include <cmath>

#include "GarageFeatureFixture.h"
#include "garage/SteeringSelection.h"
#include "platform/engine/Input.h"
#include "platform/vehicle/DrivingControls.h"

namespace pl::testing {
namespace {

// The helpers look objects up by name on each call and use the result unchecked, so the garage has
// to be open before they are called.
class ScreensTest : public GarageFeatureFixture {
 protected:
  CameraRotate* Orbit() { return engine.Find("Main Camera")->GetComponent<CameraRotate>(); }
  std::vector<std::string> Triggers() {
    return engine.Find("Main Camera")->GetComponent<Animator>()->triggerHistory();
  }
  float TurntableYaw() {
    float yaw = QuatToEuler(engine.Find("Turntable")->transform()->rotation()).y;
    // Folds angles above 180 into negative ones: 357.5 reads as -2.5, so a small turn to the left
    // compares as a small negative number.
    return yaw > 180.0f ? yaw - 360.0f : yaw;
  }
  // One finger down, then one frame per listed x.
  void Swipe(std::initializer_list<float> xs) {
    // The finger lands at x 600 in a frame of its own, so the first listed x already counts as a
    // move: {610, 900, 905} gives three moved frames.
    engine.input().TouchDown(0, {600, 300});
    Step();
    float last = 600;
    for (float x : xs) {
      engine.input().TouchMove(0, {x, 300});
      Step();
      last = x;
    }
    // Lifts where the last move ended, so the release adds no movement of its own.
    engine.input().TouchUp(0, {last, 300});
    Step(2);
  }
  bool ArrowsShown() { return Shown("LeftArrow") && Shown("RightArrow"); }
};

TEST_F(ScreensTest, RimsPanelHidesTheArrowsAndOtherPanelsAndClosingPutsTheInstalledSetBack) {
  store.SetInt(keys::WheelSet(5), 1);
  OpenGarage();
  ui->ShowEngine();
  ui->ShowRims();
  EXPECT_TRUE(Shown("RimsPanel"));
  EXPECT_TRUE(Shown("RimsH"));
  EXPECT_FALSE(Shown("EnginePanel"));
  EXPECT_FALSE(Shown("EngineH"));
  EXPECT_FALSE(ArrowsShown());
  // The engine panel was opened and then replaced, yet ShowRims is the only entry: that panel
  // fires no trigger.
  EXPECT_EQ(Triggers(), std::vector<std::string>{"ShowRims"});

  Step();
  ASSERT_TRUE(Named("WheelPreview_5") == nullptr);  // second page
  // A page holds five sets, so one slide brings in ids 5 to 9. The press follows without a step,
  // which means the new items exist as soon as SlideRight returns.
  engine.FindObjectOfType<WheelsPreview>()->SlideRight();
  ASSERT_TRUE(Named("WheelPreview_5")->GetComponent<Button>()->Press());
  Step();
  ASSERT_EQ(FittedOn("FL"), "Rim5(Clone)");

  // The same call closes the panel again. Set 5 was tapped but not installed, so the wheels return
  // to set 0.
  ui->ShowRims();
  Step();
  EXPECT_FALSE(Shown("RimsPanel"));
  EXPECT_FALSE(Shown("RimsH"));
  EXPECT_TRUE(ArrowsShown());
  EXPECT_EQ(FittedOn("FL"), "Rim0(Clone)");
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"ShowRims", "HideRims"}));
}

TEST_F(ScreensTest, EngineButtonOpensWithAFreshPanelAndClosesWithoutOne) {
  OpenGarage();
  Slider* bar = Named("Bar0")->GetComponent<Slider>();
  ui->ShowEngine();
  EXPECT_TRUE(Shown("EnginePanel"));
  EXPECT_TRUE(Shown("EngineH"));
  EXPECT_FALSE(ArrowsShown());
  EXPECT_EQ(bar->value(), 0.0f);
  // A marker value: opening resets the bar to 0, so a 45 that survives the second call shows that
  // closing does no refresh.
  bar->SetValueWithoutNotify(45.0f);
  ui->ShowEngine();
  EXPECT_FALSE(Shown("EnginePanel"));
  EXPECT_FALSE(Shown("EngineH"));
  EXPECT_TRUE(ArrowsShown());
  EXPECT_EQ(bar->value(), 45.0f) << "not refreshed on closing";
}

TEST_F(ScreensTest, ScreenTwoSwapsTheBalanceForTheTopBanner) {
  OpenGarage();
  ui->ShowCanvas(2);
  Step(3);
  EXPECT_FALSE(Shown("Money"));
  EXPECT_FALSE(Shown("ShopButton"));
  EXPECT_EQ(network.VisibleBanners().size(), 1u);
  EXPECT_FALSE(Shown("Screen0"));
  EXPECT_TRUE(Shown("Screen2"));

  // Leaving screen 2 has to undo all of it, including the banner: the list must be empty, not
  // merely hold one banner under another screen.
  ui->ShowCanvas(1);
  Step(3);
  EXPECT_TRUE(Shown("Money"));
  EXPECT_TRUE(Shown("ShopButton"));
  EXPECT_TRUE(network.VisibleBanners().empty());
  EXPECT_TRUE(Shown("Screen1"));
  EXPECT_FALSE(Shown("Screen2"));
}

TEST_F(ScreensTest, SwipesTurnTheTurntableByAFixedStepPerMovedFrame) {
  OpenGarage();
  // The moves cover 10, 290 and 5 units, yet each adds 2.5 degrees: 3 * 2.5 = 7.5.
  Swipe({610, 900, 905});  // right: three steps whatever the distance
  EXPECT_NEAR(TurntableYaw(), 7.5f, 1e-3f);
  // From 600 to 500 is one move to the left, so 7.5 - 2.5 = 5.
  Swipe({500});
  EXPECT_NEAR(TurntableYaw(), 5.0f, 1e-3f);
  engine.input().TouchDown(0, {600, 300});
  // The second finger is down before the first one moves; with one finger the same move would have
  // added 2.5.
  engine.input().TouchDown(1, {700, 300});
  Step();
  engine.input().TouchMove(0, {900, 300});
  Step();
  EXPECT_NEAR(TurntableYaw(), 5.0f, 1e-3f) << "two fingers do not turn it";
}

// One way to leave the paint panel. stillOpen names the panel that the route leaves on screen and
// is empty when there is none.
struct PaintCloseCase {
  const char* name;
  void (UIController::*close)();
  const char* stillOpen;
};

class PaintOrbitTest : public ScreensTest, public ::testing::WithParamInterface<PaintCloseCase> {};

TEST_P(PaintOrbitTest, PaintLocksTheOrbitUntilItClosesByAnyRoute) {
  OpenGarage();
  ui->ShowPaint();
  EXPECT_TRUE(Shown("PaintPanel"));
  EXPECT_TRUE(Shown("ColorH"));
  EXPECT_FALSE(Orbit()->working);
  // Two moved frames, which would read 5 degrees if the orbit were not locked.
  Swipe({700, 800});
  EXPECT_NEAR(TurntableYaw(), 0.0f, 1e-3f);

  (ui.get()->*GetParam().close)();
  EXPECT_FALSE(Shown("PaintPanel"));
  EXPECT_FALSE(Shown("ColorH"));
  EXPECT_TRUE(Orbit()->working);
  // Tests the first character, so an empty name skips the check.
  if (*GetParam().stillOpen) {
    EXPECT_TRUE(Shown(GetParam().stillOpen));
  }
  // One move gives exactly one step from 0, so the swipes made during the lock were dropped and
  // not saved up.
  Swipe({700});
  EXPECT_NEAR(TurntableYaw(), 2.5f, 1e-3f);
}

// ShowPaint closes its own panel as a toggle; the other two close it by opening theirs.
INSTANTIATE_TEST_SUITE_P(Routes, PaintOrbitTest,
                         ::testing::Values(PaintCloseCase{"PaintButton", &UIController::ShowPaint, ""},
                                           PaintCloseCase{"RimsButton", &UIController::ShowRims, "RimsPanel"},
                                           PaintCloseCase{"EngineButton", &UIController::ShowEngine, "EnginePanel"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreensTest, RimsClosedByAnotherPanelTakesThePreviewOffToo) {
  store.SetInt(keys::WheelSet(2), 1);
  OpenGarage();
  ui->ShowRims();
  Step();
  ASSERT_TRUE(Named("WheelPreview_2")->GetComponent<Button>()->Press());
  // Set 2 is only previewed at this point. Opening the engine panel must do the whole rims close:
  // wheels back to set 0 and the HideRims trigger.
  ui->ShowEngine();
  Step();
  EXPECT_FALSE(Shown("RimsPanel"));
  EXPECT_EQ(FittedOn("RR"), "Rim0(Clone)");
  EXPECT_EQ(Triggers().back(), "HideRims");
  EXPECT_FALSE(ArrowsShown()) << "the engine panel is open";
}

TEST_F(ScreensTest, ModalButtonsToggleTheirPanelsAndAFailedPurchaseHidesAShownNoMoney) {
  OpenGarage();
  struct Modal {
    void (UIController::*toggle)();
    Ref<GameObject> UIController::*panel;
  } modals[] = {{&UIController::ShowExitNotification, &UIController::exitNotification},
                {&UIController::ShowDaily, &UIController::dailyBonus},
                {&UIController::ShowIAP, &UIController::iapPanel},
                {&UIController::ShowNoMoney, &UIController::noMoney},
                {&UIController::ShowTos, &UIController::termAndGdprModal},
                {&UIController::ShowHideSettings, &UIController::settingsPanel}};
  int n = 0;
  for (const Modal& modal : modals) {
    if (!(ui.get()->*modal.panel)) ui.get()->*modal.panel = engine.CreateObject("Modal" + std::to_string(n++));
    GameObject* panel = (ui.get()->*modal.panel).get();
    bool before = panel->activeSelf();
    (ui.get()->*modal.toggle)();
    EXPECT_NE(panel->activeSelf(), before) << panel->name;
    (ui.get()->*modal.toggle)();
    EXPECT_EQ(panel->activeSelf(), before) << panel->name;
  }
  ui->ShowNoMoney();
  ASSERT_TRUE(Shown("NoMoney"));
  store.SetInt(keys::kMoney, 0);
  garage->NextCar();
  garage->BuyCar();
  EXPECT_FALSE(Shown("NoMoney"));
  garage->BuyCar();
  EXPECT_TRUE(Shown("NoMoney"));
}

TEST_F(ScreensTest, ExitLinksAndAchievements) {
  OpenGarage();
  ui->OpenUrl("https://pitlane.example.com/privacy");
  EXPECT_EQ(engine.app().openedUrls(), std::vector<std::string>{"https://pitlane.example.com/privacy"});
  ui->ExitGame();
  EXPECT_TRUE(engine.app().quitRequested());
}

TEST_F(ScreensTest, SteeringHighlightFollowsTheControlsMode) {
  OpenGarage();
  GameObject* group = engine.CreateObject("Steering");
  auto* controls = group->AddComponent<DrivingControls>();
  auto* selection = group->AddComponent<SteeringSelection>();
  GameObject* options[3];
  for (int i = 0; i < 3; ++i) {
    options[i] = engine.CreateObject("Option" + std::to_string(i), group->transform());
    options[i]->AddComponent<Image>();
  }
  // Options go in by mode number, which lets the check below compare the loop index with the mode.
  selection->a = options[0];
  selection->b = options[1];
  selection->c = options[2];
  selection->mb = controls;
  const Color chosen{0, 0, 0, 1}, other{143 / 255.0f, 131 / 255.0f, 131 / 255.0f, 1};
  // The mode changes on each pass, so the option chosen before must also go back to the other
  // colour.
  for (int mode : {2, 1, 0}) {
    controls->SetSteeringMode(mode);
    selection->ChangeSteering();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(options[i]->GetComponent<Image>()->color, i == mode ? chosen : other) << mode << " " << i;
  }
}

}  // namespace
}  // namespace pl::testing
