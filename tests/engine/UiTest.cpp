#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

class Counter : public Behaviour {
  PL_BEHAVIOUR(Counter)
 public:
  int clicks = 0;
  std::string last;
  void Click() { ++clicks; }
  void Named(std::string s) { last = s; }
  int Value() { return clicks * 10; }
  // Makes the methods callable by name. The button's listener and the CallOperation tests depend
  // on these exact strings.
  static void Bind(Registry& r) {
    r.Bind("Click", &Counter::Click);
    r.Bind("Named", &Counter::Named);
    r.Bind("Value", &Counter::Value);
  }
};

class UiTest : public testing::SceneFixture {
 protected:
  UiTest() {
    auto* canvasGo = engine.CreateObject("Canvas");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<GraphicRaycaster>();
    engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
    target = engine.CreateObject("Target")->AddComponent<Counter>();

    buttonGo = engine.CreateObject("Button", canvasGo->transform());
    // 200 x 100 box centred at canvas (640, 360)
    buttonGo->AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {0, 0}, {200, 100});
    buttonGo->AddComponent<Image>();
    button = buttonGo->AddComponent<Button>();
    button->onClick.AddPersistent(target->gameObject(), "Click");

    // A panel drawn later on top of the right half of the button.
    auto* cover = engine.CreateObject("Cover", canvasGo->transform());
    // The centre is at x 740 and the width is 100, so the cover spans 690 to 790 and hides the
    // button from 690 to its right edge at 740. A tap at 720 hits the cover, one at 600 the
    // button.
    cover->AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {100, 0}, {100, 100});
    cover->AddComponent<Image>();
    // Runs one frame so that the scene is set up before a test sends input.
    Step();
  }
  // Press and release go into separate frames.
  void Tap(float x, float y) {
    engine.input().TouchDown(0, {x, y});
    Step();
    engine.input().TouchUp(0, {x, y});
    Step();
  }
  Counter* target;
  GameObject* buttonGo;
  Button* button;
};

TEST_F(UiTest, TapClicksTheButtonUnderThePointerOnly) {
  Tap(600, 360);
  EXPECT_EQ(target->clicks, 1);
  Tap(720, 360);  // under the cover
  EXPECT_EQ(target->clicks, 1);
  Tap(10, 10);
  EXPECT_EQ(target->clicks, 1);
  // Pressing, then releasing elsewhere, is no click.
  engine.input().TouchDown(0, {600, 360});
  Step();
  engine.input().TouchUp(0, {10, 10});
  Step();
  EXPECT_EQ(target->clicks, 1);
}

// Each block is tested alone: the button is made interactable again before its object is switched
// off. Press obeys the same conditions as a tap and reports the refusal.
TEST_F(UiTest, InactiveOrNonInteractableButtonsIgnoreTaps) {
  button->interactable = false;
  Tap(600, 360);
  EXPECT_FALSE(button->Press());
  button->interactable = true;
  buttonGo->SetActive(false);
  Tap(600, 360);
  EXPECT_FALSE(button->Press());
  EXPECT_EQ(target->clicks, 0);
}

TEST_F(UiTest, RemoveAllListenersKeepsDesignTimeListeners) {
  int runtime = 0;
  button->onClick.AddListener([&] { ++runtime; });
  button->Press();
  button->onClick.RemoveAllListeners();
  button->Press();
  EXPECT_EQ(runtime, 1);
  // The listener added by AddPersistent ran on both presses, the lambda only on the one before the
  // removal.
  EXPECT_EQ(target->clicks, 2);
}

TEST_F(UiTest, BoundOperationsTakeArgumentsAndReturnValues) {
  OpValue v;
  EXPECT_TRUE(engine.CallOperation(target->gameObject(), "Named", std::string("abc")));
  EXPECT_EQ(target->last, "abc");
  target->clicks = 3;
  // nullopt stands for no argument, and the result comes back through the pointer.
  EXPECT_TRUE(engine.CallOperation(target->gameObject(), "Value", std::nullopt, &v));
  EXPECT_EQ(std::get<int>(v), 30);
  EXPECT_FALSE(engine.CallOperation(target->gameObject(), "Missing", std::nullopt));
  target->SendMessage("Click");
  // An unknown name is ignored here, where CallOperation returns false. The count goes from 3 to 4
  // through the first message alone.
  target->SendMessage("NoSuchOperation");
  EXPECT_EQ(target->clicks, 4);
}

TEST_F(UiTest, SliderFollowsTheDrag) {
  auto* go = engine.CreateObject("Slider", engine.Find("Canvas")->transform());
  // Anchored at the bottom centre, the slider is centred on (640, 50) and spans x 440 to 840.
  // Dragging to 740 gives (740 - 440) / 400 = 0.75.
  go->AddComponent<RectTransform>()->Set({0.5f, 0.0f}, {0, 50}, {400, 40});
  go->AddComponent<Image>();
  auto* slider = go->AddComponent<Slider>();
  // Starts outside the slider's results, so a callback that never ran cannot pass.
  float seen = -1;
  slider->onValueChanged.AddListener([&](float v) { seen = v; });
  engine.input().TouchDown(0, {440, 50});  // left edge
  Step();
  engine.input().TouchMove(0, {740, 50});  // three quarters along
  Step();
  engine.input().TouchUp(0, {740, 50});
  Step();
  EXPECT_NEAR(seen, 0.75f, 1e-4);
}

}  // namespace
}  // namespace pl
