#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/ChaseCamera.h"
#include "racing/AiDriver.h"
#include "racing/RaceIntroCamera.h"
#include "racing/ShowcaseOrbitCamera.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// A race start: the chase camera, the driving interface, the count-down label and two
// opponents, with game time already past 1 s as on a race scene loaded through the loader.
class IntroCamera : public SceneFixture {
 protected:
  IntroCamera() {
    // With the clock at 1.5 s the intro ticks on its first frame, and the following ticks fall at
    // 2, 3 and 4 s. The times in the tests build on this.
    StepSeconds(1.5f);
    chase = ChaseCamera::Create(engine)->gameObject();
    canvas = engine.CreateObject("DrivingCanvas");
    label = engine.CreateObject("CountDown")->AddComponent<Text>();
    // Hidden at first, so the intro has to be the one that shows it.
    label->gameObject()->SetActive(false);
    for (const char* name : {"Opponent", "Opponent2"}) {
      auto* ai = engine.CreateObject(name)->AddComponent<AiDriver>();
      ai->SetAwake(true);  // whatever it was, the intro holds it
      opponents.push_back(ai);
    }
  }

  // Points are used in pairs, an even index to start a shot and the next one as its target. Each
  // has its own position and yaw, so a camera on the wrong pair is noticed.
  RaceIntroCamera* Intro(int points) {
    GameObject* go = engine.CreateObject("IntroCamera");
    go->AddComponent<Camera>();
    auto* intro = go->AddComponent<RaceIntroCamera>();
    for (int i = 0; i < points; ++i) {
      Transform* p = engine.CreateObject("Point" + std::to_string(i))->transform();
      p->localPosition = {10.0f * i, 5.0f + i, -20.0f};
      p->SetLocalEulerAngles({10, 20.0f * i, 0});
      intro->cameraPositions.emplace_back(p);
    }
    // Everything is assigned before the caller's first Step(), when the intro begins to act on it.
    for (AiDriver* ai : opponents) intro->cars.emplace_back(ai);
    intro->countDown = label;
    intro->allCanvas = canvas;
    intro->chaseCamera = chase->GetComponent<Camera>();
    introObject = go;
    return intro;
  }

  bool OpponentsAwake() const { return opponents[0]->isAwake && opponents[1]->isAwake; }
  bool OpponentsAsleep() const { return !opponents[0]->isAwake && !opponents[1]->isAwake; }

  // Every label text shown, once each in order, until the intro object is gone or time runs out.
  std::vector<std::string> TextsUntilGone(float seconds) {
    std::vector<std::string> texts;
    double until = engine.time().time() + seconds;
    // The time limit ends the loop if the intro never goes away. Texts count while the label is
    // visible, and a repeat of the latest one is skipped.
    while (introObject && engine.time().time() < until) {
      Step();
      if (label->gameObject()->activeSelf() && (texts.empty() || texts.back() != label->text)) texts.push_back(label->text);
    }
    return texts;
  }

  GameObject* chase = nullptr;
  GameObject* canvas = nullptr;
  Text* label = nullptr;
  std::vector<AiDriver*> opponents;
  Ref<GameObject> introObject;
};

TEST_F(IntroCamera, EightPointsCountThreeTwoOneAndGoWakeTheOpponentsOnGoThenFadeAndLeave) {
  RaceIntroCamera* intro = Intro(8);
  Step();  // the first frame ticks: shot 1 and the count at 3
  // The tick on the first frame already moves on from points 0 and 1, so the first shot seen is
  // the pair 2 and 3.
  EXPECT_EQ(intro->posA, 2);
  EXPECT_EQ(intro->posB, 3);
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_FALSE(chase->GetComponent<Camera>()->enabled);
  EXPECT_TRUE(label->gameObject()->activeSelf());

  struct Tick {
    float at;
    const char* text;
    // Holds the index of the shot's starting point, which rises by two with every tick, and not
    // the number of the shot.
    int shot;
  };
  for (Tick t : {Tick{1.9f, "3", 2}, Tick{2.9f, "2", 4}, Tick{3.9f, "1", 6}}) {
    // Steps by the difference to the current clock, so errors from earlier steps do not add up.
    // Each time lies just before a whole second, when the next tick would change the text.
    StepSeconds(t.at - static_cast<float>(engine.time().time()));
    EXPECT_EQ(label->text, t.text) << "at " << t.at;
    EXPECT_EQ(intro->posA, t.shot) << "at " << t.at;
    EXPECT_TRUE(intro->startIntro);
    EXPECT_TRUE(OpponentsAsleep()) << "at " << t.at;
  }
  while (engine.time().time() < 4.0) Step();
  EXPECT_EQ(label->text, "GO!");
  EXPECT_FALSE(intro->startIntro);
  EXPECT_TRUE(OpponentsAwake());
  EXPECT_TRUE(chase->GetComponent<Camera>()->enabled);
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_FALSE(introObject->GetComponent<Camera>()->enabled);

  // The fade takes a second from "GO!": half way through, alpha and red are both near 0.5, and
  // after 1.05 s in all the intro has removed itself.
  StepSeconds(0.5f);
  EXPECT_NEAR(label->color.a, 0.5f, 0.05f);
  EXPECT_NEAR(label->color.r, 0.5f, 0.05f);  // towards transparent black
  StepSeconds(0.55f);
  EXPECT_FALSE(introObject);
  EXPECT_FALSE(label->gameObject()->activeSelf());
  EXPECT_TRUE(OpponentsAwake());
}

// Two points make a single shot, and the first tick finds no second one to cut to, so control
// passes at once. The fade then lasts from about 1.5 to 2.5 s, which leaves room for the tick at 2
// s but not for the one at 3 s.
TEST_F(IntroCamera, OneShotHandsOverOnTheFirstTickAndNeverShowsGo) {
  Intro(2);
  Step();
  EXPECT_TRUE(OpponentsAwake());
  EXPECT_TRUE(canvas->activeSelf());
  // The count goes on during the fade: 3, then 2 at the next whole second, then the intro is gone.
  EXPECT_EQ(TextsUntilGone(3.0f), (std::vector<std::string>{"3", "2"}));
  EXPECT_FALSE(introObject);
}

TEST_F(IntroCamera, AnOddPointCountIsReportedAndTheLastPointNeverUsed) {
  RaceIntroCamera* intro = Intro(5);
  Step();
  EXPECT_TRUE(log.Contains("No odd camera position number assigned"));
  while (intro->startIntro) Step();
  // Five points hold two whole pairs, so the start index stops at 2 and never reaches point 4,
  // which has no target.
  EXPECT_EQ(intro->posA, 2);  // shots 0 and 1; point 4 is left over
}

TEST_F(IntroCamera, TheCameraCutsToEachShotAndHeadsForItsTargetPoint) {
  RaceIntroCamera* intro = Intro(4);
  Transform* cam = introObject->transform();
  Step();
  Transform* start = intro->cameraPositions[2].get();
  Transform* target = intro->cameraPositions[3].get();
  float dt = engine.time().deltaTime();
  // In one frame the camera covers a share dt of the way from the shot's start, which also shows
  // that it cut there first and did not glide over from the previous shot.
  EXPECT_LT(glm::distance(cam->position(), SlerpVec(start->position(), target->position(), dt)), 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(cam->rotation(), SlerpQuat(start->rotation(), target->rotation(), dt))), 1.0f, 1e-5f);
  float before = glm::distance(cam->position(), target->position());
  StepSeconds(0.4f);  // still before the next whole second
  // A camera covering a share dt of the remaining way each frame has about e^-0.4 = 0.67 of it
  // left after 0.4 s, just under the limit of 0.7.
  EXPECT_LT(glm::distance(cam->position(), target->position()), before * 0.7f);
}

TEST_F(IntroCamera, AnAnimatedIntroHidesTheChaseCameraAndInterfaceUntilItsAnimationStops) {
  GameObject* go = engine.CreateObject("AnimatedIntro");
  auto* intro = go->AddComponent<ShowcaseOrbitCamera>();
  intro->chaseCameraObject = chase;
  intro->drivingCanvas = canvas;
  Step();
  EXPECT_FALSE(chase->activeSelf());
  EXPECT_FALSE(canvas->activeSelf());
  // The operation is called by its name, without an argument, so the string has to match the one
  // the component answers to.
  ASSERT_TRUE(engine.CallOperation(go, "AnimationStop", std::nullopt));
  EXPECT_TRUE(chase->activeSelf());
  EXPECT_TRUE(canvas->activeSelf());
  // The intro switches off its own object as well, so its view does not stay on beside the chase
  // camera.
  EXPECT_FALSE(go->activeSelf());
}

}  // namespace
}  // namespace pl::testing
