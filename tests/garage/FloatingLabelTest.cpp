#include <gtest/gtest.h>

#include "car/CarCustomizationGamePlay.h"
#include "platform/engine/graphics/Camera.h"
#include "support/SceneFixture.h"

namespace pl::testing {
namespace {

// A main camera at the origin looking along +z, and a labelled car 10 m ahead of it.
class FloatingLabelTest : public SceneFixture {
 protected:
  FloatingLabelTest() {
    GameObject* camera = engine.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>()->fieldOfView = 90.0f;
    car = engine.CreateObject("Car");
    car->transform()->localPosition = {0, 0, 10};
    label = car->AddComponent<CarCustomizationGamePlay>();
    label->worldOffset = Vec3(0.0f);
    label->text = "Ann";
    label->color = {1, 0, 0, 1};
  }
  std::vector<GuiCommand> Boxes() {
    return static_cast<RecordingGuiBackend&>(engine.guiBackend()).commands();
  }

  GameObject* car;
  Ref<CarCustomizationGamePlay> label;
};

TEST_F(FloatingLabelTest, TheBoxFollowsTheCarWithoutDriftingAndUsesTheFixedSize) {
  Step(3);
  ASSERT_EQ(Boxes().size(), 1u);
  GuiCommand box = Boxes()[0];
  EXPECT_EQ(box.kind, GuiCommand::Kind::Box);
  EXPECT_EQ(box.text, "Ann");
  EXPECT_EQ(box.style.fontSize, 10);
  EXPECT_EQ(box.style.textColor, Color(1, 0, 0, 1));
  // The screen centre, less a tenth of the box width across and half its height down.
  EXPECT_FLOAT_EQ(label->boxPosition.x, 640.0f - 15.0f);
  EXPECT_FLOAT_EQ(label->boxPosition.y, 360.0f - 10.0f);
  EXPECT_FLOAT_EQ(box.rect.y, 360.0f - 10.0f + 0.5f);

  car->transform()->localPosition = {10.0f * 1280.0f / 720.0f, 0, 10};  // on the right edge
  Step();
  EXPECT_FLOAT_EQ(label->boxPosition.x, 1280.0f - 15.0f);
  car->transform()->localPosition = {0, 0, -5};  // behind the camera: not drawn
  Step();
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(FloatingLabelTest, ATimedLabelGoesAfterItsDuration) {
  label->messagePermanent = false;
  label->setMessageDuration(0.5f);
  StepSeconds(0.3f);
  EXPECT_EQ(Boxes().size(), 1u);
  StepSeconds(0.3f);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_LE(label->messageDuration(), 0.0f);
}

}  // namespace
}  // namespace pl::testing
