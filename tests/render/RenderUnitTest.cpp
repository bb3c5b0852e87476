// Parts of the renderer that need no display: geometry, text layout and window events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/render/internal/Geometry.h"
#include "platform/render/internal/TextLayout.h"
#include "platform/render/internal/WindowEvents.h"

namespace pl::render {
namespace {

// The primitives are checked through their bounds and then triangle by triangle, so a wrong size,
// an off-centre shape or a flipped face fails for the kind named in the trace.
TEST(GeometryTest, PrimitivesAreUnitShapesFacingOut) {
  struct Case {
    Mesh::Kind kind;
    Vec3 size;
    // True for shapes that enclose a volume. The plane does not, so its normals are compared with
    // +y instead of with the direction from the centre.
    bool closed;
  };
  const Case cases[] = {
      {Mesh::Kind::Box, {1, 1, 1}, true},      {Mesh::Kind::Cylinder, {1, 1, 1}, true},
      {Mesh::Kind::Sphere, {1, 1, 1}, true},   {Mesh::Kind::Capsule, {0.5f, 1, 0.5f}, true},
      {Mesh::Kind::Plane, {1, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Geometry g = BuildGeometry(*Mesh::Primitive(c.kind));
    Vec3 size = g.boundsMax - g.boundsMin;
    EXPECT_NEAR(size.x, c.size.x, 1e-4);
    EXPECT_NEAR(size.y, c.size.y, 1e-4);
    EXPECT_NEAR(size.z, c.size.z, 1e-4);
    // The midpoint of the bounds has to be the origin. The outward test below depends on it,
    // because it uses a vertex position as the direction away from the centre.
    EXPECT_NEAR(glm::length((g.boundsMax + g.boundsMin) * 0.5f), 0.0f, 1e-4);
    for (size_t i = 0; i < g.indices.size(); i += 3) {
      const auto& a = g.vertices[g.indices[i]];
      const auto& b = g.vertices[g.indices[i + 1]];
      const auto& d = g.vertices[g.indices[i + 2]];
      // The cross product of two edges points to the side from which the corners run
      // counter-clockwise, so its sign against the normals shows whether the winding is right.
      Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
      if (glm::length(face) < 1e-6f) continue;  // the poles of round shapes
      // The winding agrees with the normals, and both point away from the centre.
      EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
      if (c.closed) EXPECT_GT(glm::dot(a.normal, a.position), 0.0f);
      else EXPECT_EQ(a.normal, Vec3(0, 1, 0));
    }
    for (const auto& v : g.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4);
  }
  // Six faces of two triangles each.
  EXPECT_EQ(BuildGeometry(*Mesh::Primitive(Mesh::Kind::Box)).triangleCount(), 12);
}

TEST(GeometryTest, RibbonLiesFlatAlongItsLineAndFacesUp) {
  Mesh m;
  m.kind = Mesh::Kind::Ribbon;
  m.width = 4.0f;
  // The line runs straight along +z and then turns diagonally towards +x. Three points with two
  // edge vertices each give 6 vertices, and the two stretches between them give 2 triangles each.
  m.vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 20}};
  Geometry g = BuildGeometry(m);
  ASSERT_EQ(g.vertices.size(), 6u);
  EXPECT_EQ(g.triangleCount(), 4);
  // Vertices 0 and 1 are the two edges at the first point. They lie the full width of 4 apart, so
  // each is 2 from the line.
  EXPECT_NEAR(glm::distance(g.vertices[0].position, g.vertices[1].position), 4.0f, 1e-4);
  EXPECT_NEAR(g.vertices[0].position.x, -2.0f, 1e-4);  // left of a +z line is -x
  for (size_t i = 0; i < g.indices.size(); i += 3) {
    Vec3 a = g.vertices[g.indices[i]].position, b = g.vertices[g.indices[i + 1]].position,
         c = g.vertices[g.indices[i + 2]].position;
    // A positive y means the triangle faces up, and that has to hold past the bend as well.
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
  }
}

TEST(GeometryTest, TriangleMeshesSmoothSharedVerticesAndDropBadIndices) {
  Mesh m;
  m.kind = Mesh::Kind::Triangles;
  // Two faces of a roof sharing the ridge (vertices 0 and 1), and one triangle with a bad index.
  m.vertices = {{0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {-1, 0, 0}};
  // The second face lists the ridge in the opposite order, which keeps both faces pointing up.
  // Index 9 is out of range for four vertices, so that triangle is dropped and counted.
  m.indices = {0, 1, 2, 1, 0, 3, 0, 1, 9};
  Geometry g = BuildGeometry(m);
  EXPECT_EQ(g.triangleCount(), 2);
  EXPECT_EQ(g.droppedTriangles, 1);
  // The faces point along (1, 1, 0) and (-1, 1, 0). Their sum at a shared ridge vertex is (0, 2,
  // 0), which normalises to straight up.
  EXPECT_NEAR(g.vertices[0].normal.x, 0.0f, 1e-5);
  EXPECT_NEAR(g.vertices[0].normal.y, 1.0f, 1e-5);
  // Vertex 2 belongs to the first face alone and keeps its direction, (1, 1, 0) divided by the
  // square root of 2.
  EXPECT_NEAR(g.vertices[2].normal.x, 1.0f / std::sqrt(2.0f), 1e-5);
}

// Triangles are grouped by their material slot, in their order within a slot, with each slot's
// run of indices; a slot past the last one a draw reads is not drawn.
TEST(GeometryTest, SlottedMeshesGroupTheirTrianglesBySlot) {
  Mesh m;
  m.kind = Mesh::Kind::Triangles;
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 3; ++k) m.vertices.push_back({static_cast<float>(t), static_cast<float>(k), 0.0f});
  m.slots = {2, 2, 2, 0, 0, 0, 2, 2, 2, Mesh::kMaxSlots, Mesh::kMaxSlots, Mesh::kMaxSlots};
  m.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Geometry g = BuildGeometry(m);
  ASSERT_EQ(g.slotRuns.size(), 3u);
  EXPECT_EQ(g.slotRuns[0].first, 0u);
  EXPECT_EQ(g.slotRuns[0].count, 3u);
  EXPECT_EQ(g.slotRuns[1].count, 0u);
  EXPECT_EQ(g.slotRuns[2].first, 3u);
  EXPECT_EQ(g.slotRuns[2].count, 6u);
  EXPECT_EQ(g.indices, (std::vector<uint32_t>{3, 4, 5, 0, 1, 2, 6, 7, 8}));
  EXPECT_EQ(g.droppedTriangles, 1);
  EXPECT_EQ(g.vertices[6].slot, 2.0f);
  // Without slots nothing is grouped.
  m.slots.clear();
  EXPECT_TRUE(BuildGeometry(m).slotRuns.empty());
}

// A measure of 10 units per byte, so that expected widths can be worked out by hand.
float Mono(std::string_view s) { return 10.0f * static_cast<float>(s.size()); }

TEST(TextLayoutTest, WrapsAtSpacesAndAligns) {
  GuiRect box{100, 50, 100, 90};
  // The box is 100 wide. "one two" measures 70, but with " three" it would be 130, so the line
  // breaks there and the space at the break is dropped. The second line starts one line height
  // lower, at 50 + 30 = 80.
  auto lines = TextLayout::Layout("one two three", box, 30, TextAnchor::UpperLeft, true, Mono);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "one two");
  EXPECT_EQ(lines[1].text, "three");
  EXPECT_EQ(lines[1].position, Vec2(100, 80));

  struct Case {
    TextAnchor anchor;
    Vec2 first;
  };
  // The lines "one two" and "xyz" form a block 60 high in a box 90 high, and the first is 70 wide
  // in a box 100 wide. That leaves 30 both ways: centred adds 15 to give (115, 65), lower right
  // adds 30 to give (130, 80).
  const Case cases[] = {
      {TextAnchor::MiddleCenter, {115, 65}}, {TextAnchor::LowerRight, {130, 80}}, {TextAnchor::UpperRight, {130, 50}},
      {TextAnchor::MiddleLeft, {100, 65}},
  };
  for (const Case& c : cases) {
    auto l = TextLayout::Layout("one two\nxyz", box, 30, c.anchor, true, Mono);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].position, c.first) << static_cast<int>(c.anchor);
  }
  // Without wrapping a long line stays one line; a long word is never split.
  EXPECT_EQ(TextLayout::Layout("a very long line indeed", box, 30, TextAnchor::UpperLeft, false, Mono).size(), 1u);
  // Fifteen letters measure 150, wider than the box, and still come back whole.
  EXPECT_EQ(TextLayout::Layout("unbreakableword", box, 30, TextAnchor::UpperLeft, true, Mono)[0].text, "unbreakableword");
}

// Writes the callbacks down as words in order of arrival, so a test can compare the whole
// sequence, including calls that should not have come.
class Recorder : public Behaviour {
  PL_BEHAVIOUR(Recorder)
 public:
  void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
  std::vector<std::string> events;
};

class WindowEventsTest : public ::testing::Test {
 protected:
  WindowEventsTest() {
    engine.app().screenWidth = 800;
    engine.app().screenHeight = 600;
    recorder = engine.CreateObject("R")->AddComponent<Recorder>();
    // The new object has been through one frame before a test sends its first event.
    engine.Frame(0.016f);
  }
  void Send(const SDL_Event& e) { events.Apply(e, engine); }
  SDL_Event Mouse(Uint32 type, int x, int y) {
    // SDL_Event is a union, so the type decides which member may be filled: motion events and
    // button events keep their coordinates in different structs.
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }
  Engine engine;
  WindowEvents events;
  // Points at the component of an object created in the engine; the fixture does not delete it.
  Recorder* recorder;
};

TEST_F(WindowEventsTest, MouseIsFingerZeroWithItsPhases) {
  Send(Mouse(SDL_MOUSEMOTION, 10, 10));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 150));
  Send(Mouse(SDL_MOUSEMOTION, 120, 140));
  Send(Mouse(SDL_MOUSEBUTTONUP, 130, 130));
  std::vector<std::pair<TouchPhase, Vec2>> seen;
  // The events were sent before any frame ran, yet no phase may be lost. Four frames leave room
  // for the three phases to come out one at a time.
  for (int i = 0; i < 4; ++i) {
    engine.Frame(0.016f);
    for (const Touch& t : engine.input().touches()) {
      EXPECT_EQ(t.fingerId, 0);
      seen.emplace_back(t.phase, t.position);
    }
  }
  // The y axis turns round: touches count from the bottom of the screen.
  std::vector<std::pair<TouchPhase, Vec2>> want = {
      {TouchPhase::Began, {100, 450}}, {TouchPhase::Moved, {120, 460}}, {TouchPhase::Ended, {130, 470}}};
  EXPECT_EQ(seen, want);
  // Motion without a button only moves the pointer.
  Send(Mouse(SDL_MOUSEMOTION, 300, 100));
  engine.Frame(0.016f);
  EXPECT_EQ(engine.input().touchCount(), 0);
  EXPECT_EQ(engine.input().mousePosition(), Vec2(300, 500));
}

TEST_F(WindowEventsTest, KeysByNameAndTypedText) {
  const std::pair<SDL_Keycode, const char*> keys[] = {{SDLK_LEFT, "left"},     {SDLK_RIGHT, "right"},
                                                      {SDLK_UP, "up"},         {SDLK_DOWN, "down"},
                                                      {SDLK_SPACE, "space"},   {SDLK_RETURN, "return"},
                                                      {SDLK_BACKSPACE, "backspace"}, {SDLK_ESCAPE, "escape"},
                                                      {SDLK_a, "a"},           {SDLK_KP_ENTER, "enter"}};
  for (auto [code, name] : keys) EXPECT_EQ(WindowEvents::KeyName(code), name);

  Send(Key(SDL_KEYDOWN, SDLK_a));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL's text buffer is a fixed array. In UTF-8 this string takes three bytes and a terminator.
  std::strcpy(text.text.text, "hé");
  Send(text);
  engine.Frame(0.016f);
  // The key event and the text event are separate: the first feeds GetKeyDown, the second feeds
  // inputString.
  EXPECT_TRUE(engine.input().GetKeyDown("a"));
  EXPECT_EQ(engine.input().inputString(), "hé");
  // A held key's repeats are not new presses, except backspace, which keeps deleting.
  Send(Key(SDL_KEYDOWN, SDLK_a, true));
  Send(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
  engine.Frame(0.016f);
  EXPECT_TRUE(engine.input().GetKey("a"));
  EXPECT_FALSE(engine.input().GetKeyDown("a"));
  Send(Key(SDL_KEYDOWN, SDLK_BACKSPACE, true));
  engine.Frame(0.016f);
  // The second frame matters. GetKeyDown lasts a single frame, as the check on "a" shows, and the
  // renewed press of backspace is looked for in this one.
  engine.Frame(0.016f);
  EXPECT_TRUE(engine.input().GetKeyDown("backspace"));
  Send(Key(SDL_KEYUP, SDLK_a));
  engine.Frame(0.016f);
  EXPECT_TRUE(engine.input().GetKeyUp("a"));
}

TEST_F(WindowEventsTest, FocusMinimiseCloseAndSize) {
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  // A repeated loss of focus must not produce a second "blur".
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  // Restoring a window that was only maximised is not a resume.
  Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  // Six events give four callbacks. No frame runs in between, so the callbacks have to come from
  // within Apply.
  std::vector<std::string> want = {"blur", "pause", "resume", "focus"};
  EXPECT_EQ(recorder->events, want);

  Send(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1600, 900));
  EXPECT_EQ(engine.app().screenWidth, 1600);
  EXPECT_EQ(engine.app().screenHeight, 900);
  EXPECT_FALSE(engine.app().quitRequested());
  Send(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(engine.app().quitRequested());
}

TEST_F(WindowEventsTest, LosingFocusLiftsTheFinger) {
  Send(Mouse(SDL_MOUSEMOTION, 50, 50));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  // Lets the press come through as its own frame, so that the next one can show the end of the
  // touch.
  engine.Frame(0.016f);
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  engine.Frame(0.016f);
  // A touch is still listed in the frame in which it ends and is gone in the one after.
  ASSERT_EQ(engine.input().touchCount(), 1);
  EXPECT_EQ(engine.input().GetTouch(0).phase, TouchPhase::Ended);
  // A release after that is not a second lift.
  Send(Mouse(SDL_MOUSEBUTTONUP, 60, 60));
  engine.Frame(0.016f);
  EXPECT_EQ(engine.input().touchCount(), 0);
}

}  // namespace
}  // namespace pl::render
