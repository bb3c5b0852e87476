#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "platform/engine/Application.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/vehicle/DrivingButton.h"
#include "support/SceneFixture.h"
#ifdef PITLANE_LAYOUT_IN_WINDOW
#include "platform/render/Window.h"
#endif

namespace pl::testing {
namespace {

std::filesystem::path SourceDir() {
  const char* source = std::getenv("PITLANE_SOURCE_DIR");
  return source ? source : PITLANE_SOURCE_DIR_BUILT;
}

// With the half-unit slack, a box ending at x = 100 does not overlap one starting at 99.6, since
// 100.1 is past the edge, but does overlap one starting at 99.
bool Overlap(const Rect& a, const Rect& b) {
  const float slack = 0.5f;  // touching edges are fine
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
         b.y + slack < a.y + a.height;
}

bool IsControl(GameObject* go) {
  return go->GetComponent<Button>() || go->GetComponent<Toggle>() || go->GetComponent<DrivingButton>();
}

// Walks up the parents starting from the object itself, so an object counts as within itself.
bool Within(GameObject* inner, GameObject* outer) {
  for (Transform* t = inner->transform(); t; t = t->parent())
    if (t->gameObject() == outer) return true;
  return false;
}

struct Screen {
  const char* name;
  const char* scene;
  // Presses from the scene's first frames, each followed by two frames.
  std::vector<const char*> presses;
  float seconds = 0.0f;  // then runs this long (a race's intro)
};

// GoogleTest finds this by argument type and uses it to show the parameter in messages, instead of
// dumping the bytes of the struct.
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

struct Size {
  int width, height;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class ScreenLayoutTest : public SceneFixture, public ::testing::WithParamInterface<std::tuple<Screen, Size>> {
 protected:
  ScreenLayoutTest() {
    LoadContent(engine, SourceDir() / "data");
    RegisterContentScenes(engine);
  }

  // The screen of that size: a real window of it (the build for the window check), or the
  // simulated phone's screen.
  void OpenScreen(const Size& size) {
#ifdef PITLANE_LAYOUT_IN_WINDOW
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display; run under xvfb";
    WindowOptions o;
    o.width = size.width;
    o.height = size.height;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    window_ = Window::Open(engine, o, &error);
    ASSERT_TRUE(window_) << error;
    engine.app().targetFrameRate = 0;
    ASSERT_EQ(engine.app().screenWidth, size.width) << "the window opened at another size";
    ASSERT_EQ(engine.app().screenHeight, size.height);
#else
    engine.app().screenWidth = size.width;
    engine.app().screenHeight = size.height;
#endif
  }
  // Frames of game time dt, drawn in the window when there is one.
  void Run(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
#ifdef PITLANE_LAYOUT_IN_WINDOW
      window_->NextFrame();
#endif
      engine.Frame(dt);
    }
  }
#ifdef PITLANE_LAYOUT_IN_WINDOW
  ~ScreenLayoutTest() override { window_.reset(); }
  std::unique_ptr<Window> window_;
#endif

  // Every active UI object under each root canvas, in drawing order.
  std::vector<std::vector<GameObject*>> DrawOrders() {
    std::vector<std::vector<GameObject*>> out;
    for (Canvas* canvas : engine.FindObjectsOfType<Canvas>()) {
      // A nested canvas is reached while walking its root, so listing it here would check its
      // controls twice.
      if (canvas->transform()->parent()) continue;
      std::vector<GameObject*> order;
      // Held in a std::function because the lambda has to call itself. A parent is added before
      // its children and siblings keep their order, so a later index is drawn on top.
      std::function<void(GameObject*)> walk = [&](GameObject* go) {
        // Returning here drops the whole branch, since nothing below an inactive object is
        // visible.
        if (!go->activeInHierarchy()) return;
        if (go->GetComponent<RectTransform>()) order.push_back(go);
        for (Transform* child : go->transform()->children()) walk(child->gameObject());
      };
      walk(canvas->gameObject());
      out.push_back(order);
    }
    return out;
  }
};

// On each screen, at 16:9 and at a 19.5:9 phone's shape, every visible control lies on the
// screen, no two overlap, and no panel drawn after a control covers it.
TEST_P(ScreenLayoutTest, VisibleControlsStayOnScreenAndUncovered) {
  const auto& [screen, size] = GetParam();
  OpenScreen(size);
  if (IsSkipped() || HasFatalFailure()) return;
  engine.scenes().LoadScene(screen.scene);
  Run(4);
  for (const char* name : screen.presses) {
    GameObject* go = engine.FindIncludingInactive(name);
    ASSERT_NE(go, nullptr) << name;
    ASSERT_TRUE(go->GetComponent<Button>()->Press()) << name;
    Run(2);
  }
  // Drawn frames are slow on a virtual display: the window's run takes the intro in long steps.
#ifdef PITLANE_LAYOUT_IN_WINDOW
  const float step = 0.25f, seconds = std::min(screen.seconds, 6.0f);  // past the intro's "GO!"
#else
  const float step = 1.0f / 30.0f, seconds = screen.seconds;
#endif
  if (seconds > 0.0f) Run(static_cast<int>(seconds / step), step);
  int controls = 0;
  for (const auto& order : DrawOrders()) {
    Rect box = order.front()->GetComponent<RectTransform>()->CanvasRect();
    for (size_t i = 0; i < order.size(); ++i) {
      GameObject* a = order[i];
      if (!IsControl(a)) continue;
      ++controls;
      Rect ra = a->GetComponent<RectTransform>()->CanvasRect();
      EXPECT_TRUE(ra.x >= box.x - 0.5f && ra.y >= box.y - 0.5f && ra.x + ra.width <= box.x + box.width + 0.5f &&
                  ra.y + ra.height <= box.y + box.height + 0.5f)
          << a->name << " leaves the screen";
      for (size_t j = i + 1; j < order.size(); ++j) {
        GameObject* b = order[j];
        if (Within(b, a)) continue;
        Rect rb = b->GetComponent<RectTransform>()->CanvasRect();
        if (!Overlap(ra, rb)) continue;
        if (IsControl(b)) {
          ADD_FAILURE() << a->name << " and " << b->name << " overlap";
          continue;
        }
        // A panel drawn later covers the control, unless it fills the screen (a modal view).
        auto* image = b->GetComponent<Image>();
        bool modal = rb.width >= box.width * 0.9f && rb.height >= box.height * 0.9f;
        if (image && image->enabled && image->raycastTarget && image->color.a > 0.1f && !modal)
          ADD_FAILURE() << b->name << " covers " << a->name;
      }
    }
  }
  EXPECT_GT(controls, 0);
}

const Screen kScreens[] = {
    {"GarageOwnedCar", "Garage", {}},
    {"GarageCarForSale", "Garage", {"RightArrow"}},
    {"GarageRims", "Garage", {"RimsButton"}},
    {"GarageEngine", "Garage", {"EngineButton"}},
    {"GaragePaint", "Garage", {"PaintButton"}},
    {"GarageSettings", "Garage", {"SettingsButton"}},
    {"CityMap", "CityMap", {}},
    {"DesertMap", "DesertMap", {}},
    {"CityBigMap", "CityMap", {"MapButton"}},
    {"OnlineMap", "OnlineMap", {}},
    {"WinterCircuit", "WinterCircuit", {}, 12.0f},
    {"MountainTimeAttack", "MountainTimeAttack", {}, 12.0f},
};

#ifdef PITLANE_LAYOUT_IN_WINDOW
// In the window, one screen of each kind: the garage, its rims view, a map, the online map and
// both races.
const Screen kWindowScreens[] = {kScreens[0], kScreens[2], kScreens[6], kScreens[9], kScreens[10], kScreens[11]};
#define PITLANE_LAYOUT_SCREENS kWindowScreens
#else
#define PITLANE_LAYOUT_SCREENS kScreens
#endif

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(PITLANE_LAYOUT_SCREENS),
                                            ::testing::Values(Size{1280, 720}, Size{2340, 1080})),
                         [](const auto& info) {
                           const Size& s = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" + std::to_string(s.width) + "x" +
                                  std::to_string(s.height);
                         });

}  // namespace
}  // namespace pl::testing
