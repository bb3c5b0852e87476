#include <gtest/gtest.h>

#include "platform/engine/ui/Canvas.h"
#include "platform/engine/Input.h"
#include "platform/engine/Application.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "shell/diagnostics/FPS.h"
#include "shell/diagnostics/VirtualCursor.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

class DiagnosticsTest : public testing::SceneFixture {
 protected:
  // Finds the first label among the recorded commands, or null if there is none or the backend
  // does not record. The pointer leads into the backend's own list, so fetch it again after a
  // Step.
  const GuiCommand* FpsLabel() {
    auto* recording = dynamic_cast<RecordingGuiBackend*>(&engine.guiBackend());
    if (!recording) return nullptr;
    for (const GuiCommand& c : recording->commands())
      if (c.kind == GuiCommand::Kind::Label) return &c;
    return nullptr;
  }
};

TEST_F(DiagnosticsTest, FpsMeasuresFramesPerRealSecondWhateverTheTimeScale) {
  // The interval is game time, the rate real time: at 30 frames per second it reads 30 at any scale.
  for (float scale : {1.0f, 0.5f, 2.0f}) {
    SCOPED_TRACE(scale);
    engine.time().timeScale = scale;
    FPS* fps = engine.CreateObject("FPS")->AddComponent<FPS>();
    Step(1, 1.0f / 30.0f);
    const GuiCommand* label = FpsLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "") << "empty before the first interval ends";
    EXPECT_FLOAT_EQ(label->rect.x, engine.app().screenWidth - 100.0f);
    EXPECT_FLOAT_EQ(label->rect.y, 10.0f);
    EXPECT_FLOAT_EQ(label->rect.width, 150.0f);
    EXPECT_FLOAT_EQ(label->rect.height, 20.0f);

    // Enough frames for one second of game time, plus one against rounding: 31, 61 and 16 frames
    // for the scales 1, 0.5 and 2.
    Step(static_cast<int>(30 / scale) + 1, 1.0f / 30.0f);
    EXPECT_EQ(fps->fps, "FPS: 30");
    EXPECT_EQ(FpsLabel()->text, "FPS: 30");
    // Removed at once, since FpsLabel returns the first label and would otherwise find this one in
    // the next round.
    engine.DestroyImmediate(fps->gameObject());
  }
}

TEST_F(DiagnosticsTest, FpsKeepsItsTextWhileGameTimeIsPaused) {
  FPS* fps = engine.CreateObject("FPS")->AddComponent<FPS>();
  Step(32, 1.0f / 30.0f);
  ASSERT_EQ(fps->fps, "FPS: 30");
  engine.time().timeScale = 0.0f;
  Step(300, 1.0f / 60.0f);  // a finished interval would now read 60
  EXPECT_EQ(fps->fps, "FPS: 30");
}

TEST_F(DiagnosticsTest, VirtualCursorLogsTheTopmostElementUnderThePointerOnly) {
  GameObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto* raycaster = canvas->AddComponent<GraphicRaycaster>();
  auto addBox = [&](const char* name, Transform* parent, Vec2 position) {
    GameObject* go = engine.CreateObject(name, parent);
    go->AddComponent<RectTransform>()->Set({0, 0}, position, {100, 100}, {0, 0});
    go->AddComponent<Image>();
    return go;
  };
  GameObject* panel = addBox("Panel", canvas->transform(), {100, 100});
  addBox("Badge", panel->transform(), {50, 50});

  auto* cursor = engine.CreateObject("Cursor")->AddComponent<VirtualCursor>();
  cursor->canvasRaycaster = raycaster;
  cursor->eventSystem = engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
  engine.app().screenWidth = 1280;
  engine.app().screenHeight = 720;

  struct Case {
    Vec2 pointer;
    const char* line;  // null: nothing logged
  };
  for (const Case& c : {Case{{600, 600}, nullptr}, Case{{120, 120}, "Hit Panel"}, Case{{180, 180}, "Hit Badge"}}) {
    SCOPED_TRACE(c.line ? c.line : "empty space");
    engine.input().SetMousePosition(c.pointer);
    log.Clear();
    Step();
    auto lines = log.Lines();
    if (!c.line) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].text, c.line);
    }
  }
}

}  // namespace
}  // namespace pl
