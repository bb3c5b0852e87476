// The window and what it draws, read back from its frame. Needs a display: ctest runs this under
// xvfb-run; without one the tests skip.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Engine.h"
#include "platform/engine/Application.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Log.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/engine/graphics/ModelPicture.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/http/DecodedImage.h"
#include "platform/render/Window.h"

namespace pl {
namespace {

// Channels as 0 to 255, widened from the frame's bytes. Alpha is left out.
struct Rgb {
  int r, g, b;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here also skips the test body. TearDown still runs and resets a window that was never
    // opened, which does nothing.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display; run under xvfb-run";
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    window = Window::Open(engine, o, &error);
    ASSERT_TRUE(window) << error;
    engine.app().targetFrameRate = 0;
  }
  void TearDown() override { window.reset(); }

  void Frame(int n = 1) {
    // NextFrame has to come first, because its result is the time step the engine frame takes.
    for (int i = 0; i < n; ++i) engine.Frame(window->NextFrame());
  }
  Rgb Pixel(int x, int y) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadFrame(&rgba, &w, &h));
    // Rows run from the top, four bytes per pixel. With a width of 320, pixel (160, 90) starts at
    // (90 * 320 + 160) * 4 = 115840.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // The whole picture as bytes, for comparing two frames. It does not run a frame itself, so call
  // Frame() first.
  std::vector<uint8_t> Frame0() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    window->ReadFrame(&rgba, &w, &h);
    return rgba;
  }

  Camera* AddCamera(Color background, Vec3 position = {0, 0, -5}) {
    GameObject* go = engine.CreateObject("Main Camera");
    go->tag = "MainCamera";
    go->transform()->localPosition = position;
    go->transform()->LookAt({0, 0, 0});
    auto* c = go->AddComponent<Camera>();
    c->clearToSky = false;
    c->backgroundColor = background;
    return c;
  }
  GameObject* AddBox(Color c, bool emissive, Vec3 pos = {0, 0, 0}, Vec3 scale = Vec3(1.0f)) {
    GameObject* go = engine.CreateObject("Box");
    go->transform()->localPosition = pos;
    go->transform()->localScale = scale;
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(Mesh::Kind::Box);
    auto m = std::make_shared<Material>("Box", c);
    m->emissive = emissive;
    r->sharedMaterials = {m};
    return go;
  }
  // A shadow-casting sun straight overhead.
  void AddOverheadSun() {
    GameObject* sun = engine.CreateObject("Sun");
    sun->transform()->SetLocalEulerAngles({90, 0, 0});
    sun->AddComponent<Light>()->shadows = true;
  }
  GameObject* AddCanvas() {
    GameObject* go = engine.CreateObject("Canvas");
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>();
    return go;
  }

  Engine engine;
  // Declared after the engine and so destroyed before it. That order matters, as closing the
  // window changes the engine's GUI backend and clock setting.
  std::unique_ptr<Window> window;
};

TEST_F(WindowTest, DrawsTheCameraViewAndWritesItAsPng) {
  AddCamera({0.1f, 0.2f, 0.8f, 1});
  AddBox({1, 0, 0, 1}, true);
  Frame();
  Rgb centre = Pixel(160, 90), corner = Pixel(4, 4);
  EXPECT_GT(centre.r, 200);
  EXPECT_LT(centre.g, 60);
  // The background times 255: 0.1 gives 25.5, 0.2 gives 51 and 0.8 gives 204, with 2 steps allowed
  // for rounding.
  EXPECT_NEAR(corner.r, 26, 2);
  EXPECT_NEAR(corner.g, 51, 2);
  EXPECT_NEAR(corner.b, 204, 2);
  EXPECT_EQ(engine.app().screenWidth, 320);
  EXPECT_GT(window->stats().drawCalls, 0);

  // The process id keeps test processes that run at the same time from writing the same file.
  auto file = std::filesystem::temp_directory_path() / ("pitlane-render-test-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(window->Screenshot(file.string(), &error)) << error;
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // Removed before the checks that can end the test, so a picture that fails to decode is not left
  // behind.
  std::filesystem::remove(file);
  auto png = DecodeImage(bytes, &error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->width, 320);
  EXPECT_EQ(png->height, 180);
  // Rows top first: the top-left corner is the background.
  EXPECT_NEAR(png->rgba[2], 204, 2);

  // A folder that does not exist makes the call return false and fill in the reason.
  EXPECT_FALSE(window->Screenshot("/nonexistent-folder/shot.png", &error));
  EXPECT_FALSE(error.empty());
}

// A glowing colour shows the same whichever way it comes: the material's colour, or white tinted
// by vertex colours or a texture, or a material tinted by vertex colours or a texture to it.
TEST_F(WindowTest, AColourShowsTheSameFromMaterialVertexOrTexture) {
  AddCamera({0, 0, 0, 1});
  const Color want{0.8f, 0.3f, 0.1f, 1};
  struct Case {
    const char* name;
    Color material, vertex, texel;
  };
  const Color white{1, 1, 1, 1};
  const Case cases[] = {
      {"vertex colours", white, want, white},
      {"texture", white, white, want},
      {"material and vertex colours", {0.8f, 0.5f, 0.5f, 1}, {1.0f, 0.6f, 0.2f, 1}, white},
      {"material and texture", {1.0f, 0.5f, 0.5f, 1}, white, {0.8f, 0.6f, 0.2f, 1}},
  };
  GameObject* plain = AddBox(want, true, {0, 0, 0}, {4, 4, 0.1f});
  Frame();
  const Rgb expected = Pixel(160, 90);
  plain->SetActive(false);
  auto quad = std::make_shared<Mesh>();
  quad->kind = Mesh::Kind::Triangles;
  quad->vertices = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
  quad->indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  quad->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GameObject* go = engine.CreateObject("Quad");
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = quad;
  for (const Case& c : cases) {
    quad->colors.assign(4, c.vertex);
    quad->version += 1;
    auto m = std::make_shared<Material>("Quad", c.material);
    m->emissive = true;
    if (c.texel != white) {
      auto tex = std::make_shared<Texture>();
      tex->width = tex->height = 2;
      for (int i = 0; i < 4; ++i)
        for (float v : {c.texel.r, c.texel.g, c.texel.b, 1.0f}) tex->rgba.push_back(static_cast<uint8_t>(v * 255.0f + 0.5f));
      m->mainTexture = tex;
    }
    r->sharedMaterials = {m};
    Frame();
    Rgb got = Pixel(160, 90);
    EXPECT_NEAR(got.r, expected.r, 2) << c.name;
    EXPECT_NEAR(got.g, expected.g, 2) << c.name;
    EXPECT_NEAR(got.b, expected.b, 2) << c.name;
  }
}

// A glowing surface shows its colour through the tone curve: from near black to near white, each
// grey as the curve (worked out here exactly) puts it on the display.
TEST_F(WindowTest, GlowingGreysFollowTheToneCurve) {
  AddCamera({0, 0, 0, 1});
  GameObject* box = AddBox({1, 1, 1, 1}, true, {0, 0, 0}, {4, 4, 0.1f});
  auto& material = *box->GetComponent<MeshRenderer>()->sharedMaterials[0];
  for (float grey : {0.02f, 0.1f, 0.3f, 0.6f, 0.9f, 1.0f}) {
    material.SetColor({grey, grey, grey, 1});
    Frame();
    double x = std::pow(grey, 2.2) * 2.2 * 1.1;
    double t = std::clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    EXPECT_NEAR(Pixel(160, 90).g, 255.0 * std::pow(t, 1.0 / 2.2), 1.5) << grey;
  }
}

// Each point light lights its own patch of a wall, for every count of lights from one to the
// four a frame takes (the lit program is built for each count).
TEST_F(WindowTest, EachPointLightLightsItsPatch) {
  AddCamera({0, 0, 0, 1});
  AddBox({0.5f, 0.5f, 0.5f, 1}, false, {0, 0, 0.5f}, {10, 6, 0.1f});
  const int spots[4] = {66, 129, 191, 254};  // where x = -3, -1, 1, 3 fall on the screen (either way round)
  for (int lights = 1; lights <= 4; ++lights) {
    GameObject* go = engine.CreateObject("Point Light");
    go->transform()->localPosition = {-3.0f + 2.0f * (lights - 1), 0, 0.35f};
    auto* l = go->AddComponent<Light>();
    l->type = Light::Type::Point;
    l->intensity = 3.0f;
    Frame();
    // A patch under a light is about 700 (r + g + b), the unlit wall about 120, a neighbour's
    // spill under 350.
    int lit = 0;
    for (int x : spots) {
      Rgb p = Pixel(x, 90);
      lit += p.r + p.g + p.b > 500;
    }
    EXPECT_EQ(lit, lights) << lights << " lights";
  }
}

// The sky is drawn where no solid surface is, and see-through ones blend over it.
TEST_F(WindowTest, TheSkyFillsWhatTheSceneLeavesAndGlassBlendsOverIt) {
  Camera* camera = AddCamera({0.9f, 0.1f, 0.1f, 1});  // a red background the sky must cover
  camera->clearToSky = true;
  AddBox({0.1f, 0.9f, 0.1f, 1}, true, {-1.2f, 0, 0});
  AddBox({0.1f, 0.1f, 0.9f, 0.5f}, true, {1.2f, 0, 0});
  Frame();
  Rgb sky = Pixel(160, 20), solid = Pixel(160 - 45, 90), glass = Pixel(160 + 45, 90);
  if (solid.g < glass.g) std::swap(solid, glass);  // whichever way round the view puts them
  EXPECT_GT(solid.g, 200) << "the solid box, not the sky over it";
  EXPECT_LT(solid.b, 100);
  EXPECT_GT(sky.g, 70) << "the sky (about 120 green), not the red background (26)";
  EXPECT_GT(glass.b, glass.r + 40) << "the glass over the sky";
}

// Solid surfaces: the nearest shows whatever the order they are drawn in, and of two at the
// same depth the one drawn first.
TEST_F(WindowTest, TheNearestSurfaceShowsAndTheFirstDrawnWinsATie) {
  AddCamera({0, 0, 0, 1});
  AddBox({1, 0, 0, 1}, true, {0, 0, 0}, Vec3(2.0f));
  AddBox({0, 1, 0, 1}, true, {0, 0, 0}, Vec3(2.0f));
  AddBox({0, 0, 1, 1}, true, {0, 0, -1}, Vec3(0.2f));
  Frame();
  Rgb near = Pixel(160, 90), tie = Pixel(185, 90);
  EXPECT_GT(near.b, 200);
  EXPECT_LT(near.r + near.g, 60);
  EXPECT_GT(tie.r, 200);
  EXPECT_LT(tie.g + tie.b, 60);
}

// A mesh whose vertices carry material slots: each part shows its own slot's material, the
// solid slots in one draw, a see-through slot blended over them, a slot without a material not
// at all; a material changed later shows on its part only.
TEST_F(WindowTest, EachSlotOfAMeshDrawsInItsOwnMaterial) {
  AddCamera({0, 0, 0, 1});
  auto quad = [](Mesh& m, uint8_t slot, float x0, float x1, float y0, float y1, float z) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (Vec3 p : {Vec3(x0, y0, z), Vec3(x1, y0, z), Vec3(x1, y1, z), Vec3(x0, y1, z)}) {
      m.vertices.push_back(p);
      m.slots.push_back(slot);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  auto mesh = std::make_shared<Mesh>();
  mesh->kind = Mesh::Kind::Triangles;
  quad(*mesh, 1, 0.2f, 2.0f, -1.0f, 0.4f, 0.0f);   // screen right of the middle: slot 1
  quad(*mesh, 0, -2.0f, -0.2f, -1.0f, 0.4f, 0.0f); // screen left: slot 0
  quad(*mesh, 2, -0.5f, 0.5f, -0.5f, 0.0f, -1.0f); // in front of both, across the middle
  quad(*mesh, 3, -2.0f, 2.0f, 0.6f, 1.2f, 0.0f);   // above: no material
  GameObject* go = engine.CreateObject("Packed");
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  auto mat = [](Color c) {
    auto m = std::make_shared<Material>("Part", c);
    m->emissive = true;
    return m;
  };
  r->sharedMaterials = {mat({1, 0, 0, 1}), mat({0, 1, 0, 1}), mat({0, 0, 1, 0.5f})};
  Frame();
  auto at = [&](float x, float y) { return Pixel(static_cast<int>(160 + x * 40), static_cast<int>(90 - y * 40)); };
  Rgb left = at(-1.5f, -0.5f), right = at(1.5f, -0.5f), above = at(0.0f, 1.6f), glass = at(-0.3f, -0.3f);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.g + left.b, 60);
  EXPECT_GT(right.g, 200);
  EXPECT_LT(right.r + right.b, 60);
  EXPECT_LT(above.r + above.g + above.b, 10);
  // Half blue over the red part.
  EXPECT_GT(glass.b, 90);
  EXPECT_GT(glass.r, 90);
  EXPECT_LT(glass.b, 200);
  // The depth pass, the solid slots and the see-through one.
  EXPECT_EQ(window->stats().drawCalls, 3);

  r->materials()[1]->SetColor({1, 1, 1, 1});
  Frame();
  Rgb white = at(1.5f, -0.5f), still = at(-1.5f, -0.5f);
  EXPECT_GT(white.r + white.g + white.b, 700);
  EXPECT_GT(still.r, 200);
  EXPECT_LT(still.g + still.b, 60);
}

// Items with the same mesh and materials of the same values (a car's four wheels) are drawn in
// one call, each in its own place; one whose material changes is drawn on its own again.
TEST_F(WindowTest, ItemsThatLookTheSameAreDrawnTogetherEachInItsPlace) {
  AddCamera({0, 0, 0, 1});
  AddBox({1, 0, 0, 1}, true, {-1.5f, 0, 0});
  GameObject* middle = AddBox({1, 0, 0, 1}, true, {0, 0, 0});
  AddBox({1, 0, 0, 1}, true, {1.5f, 0, 0});
  AddBox({0, 0, 1, 1}, true, {0, 1.2f, 0});
  Frame();
  for (int x : {108, 160, 212}) {
    Rgb p = Pixel(x, 90);
    EXPECT_GT(p.r, 200) << x;
    EXPECT_LT(p.g + p.b, 60) << x;
  }
  EXPECT_GT(Pixel(160, 48).b, 200);
  EXPECT_LT(Pixel(134, 90).r, 10) << "the gap between two boxes";
  // Depth and colour: one call for the three red boxes and one for the blue one, each.
  EXPECT_EQ(window->stats().drawCalls, 4);

  middle->GetComponent<MeshRenderer>()->material()->SetColor({0, 1, 0, 1});
  Frame();
  EXPECT_GT(Pixel(160, 90).g, 200);
  EXPECT_LT(Pixel(160, 90).r, 60);
  EXPECT_GT(Pixel(108, 90).r, 200);
  EXPECT_GT(Pixel(212, 90).r, 200);
  // Red, green, red, blue: no two neighbours alike.
  EXPECT_EQ(window->stats().drawCalls, 8);
}

TEST_F(WindowTest, NegativeOrthographicSizeDrawsLikeItsAbsoluteValue) {
  Camera* c = AddCamera({0, 0, 0, 1});
  c->orthographic = true;
  // The box sits off centre on both axes. A negative size taken literally would mirror the
  // picture, and a centred box would look the same either way.
  AddBox({0, 1, 0, 1}, true, {1, 0.5f, 0});
  c->orthographicSize = 2.0f;
  Frame();
  auto positive = Frame0();
  c->orthographicSize = -2.0f;
  Frame();
  EXPECT_EQ(Frame0(), positive);
}

TEST_F(WindowTest, CameraIntoRenderTextureShowsInRawImage) {
  AddCamera({0, 0, 0, 1}, {0, 0, -50});
  auto target = std::make_shared<Texture>();
  target->width = target->height = 64;
  target->renderTarget = true;
  GameObject* mapCam = engine.CreateObject("Map Camera");
  // The mapped scene lies 100 units to the side, where the second camera looks straight at its
  // box.
  mapCam->transform()->localPosition = {100, 0, -5};
  mapCam->transform()->LookAt({100, 0, 0});
  auto* mc = mapCam->AddComponent<Camera>();
  mc->clearToSky = false;
  mc->backgroundColor = {0, 0, 1, 1};
  // Sends this camera's picture into the texture instead of the window.
  mc->targetTexture = target;
  AddBox({0, 1, 0, 1}, true, {100, 0, 0});

  GameObject* canvas = AddCanvas();
  GameObject* shown = engine.CreateObject("Map", canvas->transform());
  shown->AddComponent<RectTransform>()->Stretch();
  shown->AddComponent<RawImage>()->texture = target;
  Frame();
  // The main background is black, so blue at the edge can only come from the map camera's
  // background, shown by the image stretched over the window. Green in the middle is its box.
  Rgb centre = Pixel(160, 90), edge = Pixel(2, 90);
  EXPECT_GT(centre.g, 200);
  EXPECT_LT(centre.b, 60);
  EXPECT_GT(edge.b, 200);
}

TEST_F(WindowTest, ControlTintFollowsItsState) {
  AddCamera({0, 0, 0, 1});
  GameObject* canvas = AddCanvas();
  GameObject* face = engine.CreateObject("Button", canvas->transform());
  face->AddComponent<RectTransform>()->Stretch();
  // The image is white, so the colour read back is the button's tint itself.
  face->AddComponent<Image>()->color = {1, 1, 1, 1};
  auto* button = face->AddComponent<Button>();
  button->colors.normalColor = {0, 1, 0, 1};
  button->colors.disabledColor = {1, 0, 0, 1};
  Frame();
  Rgb on = Pixel(160, 90);
  EXPECT_GT(on.g, 240);
  EXPECT_LT(on.r, 15);
  button->interactable = false;
  Frame();
  Rgb off = Pixel(160, 90);
  EXPECT_GT(off.r, 240);
  EXPECT_LT(off.g, 15);
}

// Text is white where the glyph covers and clear elsewhere: across the middle of an "O" two
// strokes with the hole between, in the text's own colour; at a small size and at the largest,
// whose glyphs come from an atlas of their own made when first asked for.
TEST_F(WindowTest, TextShowsItsGlyphsInItsColour) {
  AddCamera({0, 0, 0, 1});
  GameObject* canvas = AddCanvas();
  GameObject* label = engine.CreateObject("Label", canvas->transform());
  label->AddComponent<RectTransform>()->Stretch();
  auto* text = label->AddComponent<Text>();
  text->text = "O";
  text->color = {1, 1, 1, 1};
  for (int size : {120, 400}) {  // 30 and 100 pixels high in this window
    SCOPED_TRACE(size);
    text->fontSize = size;
    Frame();
    int strokes = 0, tinted = 0;
    bool inStroke = false;
    for (int x = 0; x < 320; ++x) {
      Rgb p = Pixel(x, 90);
      bool bright = std::min({p.r, p.g, p.b}) > 160;
      strokes += bright && !inStroke;
      inStroke = bright;
      tinted += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 20;
    }
    EXPECT_EQ(strokes, 2);
    EXPECT_EQ(tinted, 0);
  }
}

// A needle turned about its base, as the rev counter turns it with the engine speed: its pixels
// move from above the hub to its right.
TEST_F(WindowTest, TurnedImageDrawsTurnedAboutItsPivot) {
  AddCamera({0, 0, 0, 1});
  GameObject* canvas = AddCanvas();
  GameObject* needle = engine.CreateObject("Needle", canvas->transform());
  needle->AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {0, 0}, {40, 320}, {0.5f, 0.0f});
  needle->AddComponent<Image>()->color = {1, 1, 1, 1};
  struct Case {
    float degrees;
    bool up, right;
  };
  for (const Case& c : {Case{0.0f, true, false}, Case{-90.0f, false, true}, Case{-45.0f, false, false}}) {
    needle->transform()->SetLocalEulerAngles({0, 0, c.degrees});
    Frame();
    EXPECT_EQ(Pixel(160, 40).r > 200, c.up) << c.degrees;
    EXPECT_EQ(Pixel(210, 90).r > 200, c.right) << c.degrees;
    if (c.degrees == -45.0f) {
      EXPECT_GT(Pixel(195, 55).r, 200);
    }
  }
}

class Boxes : public Behaviour {
  PL_BEHAVIOUR(Boxes)
 public:
  void OnGUI() override {
    Gui::SetColor({1, 0, 0, 1});
    Gui::Box({0, 0, 100, 60}, "hello");
  }
};

TEST_F(WindowTest, ImmediateModePassDrawsOverTheFrame) {
  AddCamera({0, 0, 0, 1});
  engine.CreateObject("Gui")->AddComponent<Boxes>();
  Frame(2);
  Rgb inside = Pixel(50, 50), outside = Pixel(200, 150);
  // The point (50, 50) lies inside the 100 by 60 box. The test asks for a red cast rather than
  // full red, which leaves the box's look open.
  EXPECT_GT(inside.r, inside.g + 1);
  // A sum of zero means that the black background is untouched outside the box.
  EXPECT_EQ(outside.r + outside.g + outside.b, 0);
}

TEST_F(WindowTest, ModelPictureIsDrawnOnceWithAClearBackground) {
  AddCamera({0, 0, 0, 1});
  auto pic = std::make_shared<ModelPicture>();
  pic->texture = std::make_shared<Texture>();
  pic->texture->width = 64;
  pic->texture->height = 48;
  int builds = 0;
  pic->build = [&](Engine& e) {
    ++builds;
    GameObject* go = e.CreateObject("Picture Model");
    go->tag = "ColorBody";
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(Mesh::Kind::Sphere);
    r->sharedMaterials = {std::make_shared<Material>("M", Color{1, 1, 0, 1})};
    return go;
  };
  engine.resources().Add<ModelPicture>("ModelPictures", "ball", pic);
  Frame();
  EXPECT_TRUE(pic->drawn);
  EXPECT_EQ(pic->texture->version, 1u);
  // Kept packed until needed, so only a read shows the pixels.
  EXPECT_TRUE(pic->texture->rgba.empty());
  const std::vector<uint8_t> drawnPixels = pic->texture->Pixels();
  ASSERT_EQ(drawnPixels.size(), 64u * 48u * 4u);
  EXPECT_EQ(drawnPixels[3], 0);                                     // corner: clear
  const uint8_t* centre = &drawnPixels[(24 * 64 + 32) * 4];         // centre: the yellow model
  EXPECT_EQ(centre[3], 255);
  EXPECT_GT(centre[0], 100);
  EXPECT_GT(centre[1], 100);
  EXPECT_LT(centre[2], centre[0] / 2);
  EXPECT_EQ(engine.FindWithTag("ColorBody"), nullptr);              // the model is gone from the scene
  Frame(2);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(engine.FindIncludingInactive("Picture Model"), nullptr);

  // Once uploaded it lets them go again; read again, they are the very same bytes.
  EXPECT_TRUE(pic->texture->DropPixels());
  GameObject* icon = engine.CreateObject("Icon", AddCanvas()->transform());
  icon->AddComponent<RectTransform>();
  auto* image = icon->AddComponent<Image>();
  image->sprite = std::make_shared<Sprite>();
  image->sprite->texture = pic->texture;
  Frame();
  EXPECT_TRUE(pic->texture->rgba.empty());
  EXPECT_EQ(pic->texture->Pixels(), drawnPixels);
  EXPECT_EQ(builds, 1);
}

// A catalogue of pictures does not hold up the first frame: those an image on screen shows are
// drawn at once, the rest one a frame.
TEST_F(WindowTest, PicturesOnScreenAreDrawnFirstAndTheRestOneAFrame) {
  AddCamera({0, 0, 0, 1});
  std::vector<std::shared_ptr<ModelPicture>> pictures;
  for (const char* key : {"a", "b", "c", "shown"}) {
    auto pic = std::make_shared<ModelPicture>();
    pic->texture = std::make_shared<Texture>();
    pic->texture->width = pic->texture->height = 16;
    pic->build = [](Engine& e) {
      GameObject* go = e.CreateObject("Picture Model");
      go->AddComponent<MeshRenderer>()->mesh = Mesh::Primitive(Mesh::Kind::Sphere);
      return go;
    };
    engine.resources().Add<ModelPicture>("ModelPictures", key, pic);
    pictures.push_back(pic);
  }
  GameObject* icon = engine.CreateObject("Icon", AddCanvas()->transform());
  icon->AddComponent<RectTransform>();
  auto* image = icon->AddComponent<Image>();
  image->sprite = std::make_shared<Sprite>();
  image->sprite->texture = pictures[3]->texture;
  auto drawn = [&] {
    int n = 0;
    for (const auto& p : pictures) n += p->drawn;
    return n;
  };
  Frame();
  EXPECT_TRUE(pictures[3]->drawn);
  EXPECT_EQ(drawn(), 2);
  Frame();
  EXPECT_EQ(drawn(), 3);
  Frame();
  EXPECT_EQ(drawn(), 4);
}

TEST_F(WindowTest, ShadowsFollowTheQualityLevel) {
  // A floor with a block high above it, the light straight overhead, seen from above at an angle
  // so that the block does not hide its own shadow.
  AddCamera({0, 0, 0, 1}, {0, 10, -6});
  AddBox({0.8f, 0.8f, 0.8f, 1}, false, {0, 0, 0}, {20, 0.1f, 20});
  AddBox({0.8f, 0.8f, 0.8f, 1}, false, {0, 3, 0}, {1.5f, 0.2f, 1.5f});
  AddOverheadSun();
  engine.app().SetQualityLevel(0);
  Frame();
  auto lit = Frame0();
  engine.app().SetQualityLevel(3);
  Frame();
  auto shaded = Frame0();
  int darker = 0;
  for (size_t i = 0; i < lit.size(); i += 4)
    if (shaded[i] + 40 < lit[i]) ++darker;
  EXPECT_GT(darker, 200);
}

// Close up on the edge of a block's shadow: the lit floor beside it is exactly as bright as with
// no shadows at all, and the edge falls off smoothly over a few pixels, never brightening again on
// the way into the shade. The floor is two tiles that meet under the block's edge, so the soft
// edge's outer half falls on a tile that no caster stands over.
TEST_F(WindowTest, AShadowEdgeFallsOffSmoothly) {
  AddCamera({0, 0, 0, 1}, {0.75f, 1.2f, -1.2f})->transform()->LookAt({0.75f, 0, 0});
  for (float x0 : {-10.0f, 0.75f}) {
    float x1 = x0 < 0.0f ? 0.75f : 10.0f;
    GameObject* tile = AddBox({0.8f, 0.8f, 0.8f, 1}, false, {(x0 + x1) * 0.5f, 0, 0}, {x1 - x0, 0.1f, 20});
    tile->GetComponent<MeshRenderer>()->sharedMaterials[0]->smoothness = 0.0f;
  }
  AddBox({0.8f, 0.8f, 0.8f, 1}, false, {0, 3, 0}, {1.5f, 0.2f, 1.5f});
  AddOverheadSun();
  engine.app().SetQualityLevel(0);
  Frame();
  std::vector<int> plain;
  for (int x = 0; x < 320; ++x) plain.push_back(Pixel(x, 90).g);
  engine.app().SetQualityLevel(3);
  Frame();
  std::vector<int> row;
  for (int x = 0; x < 320; ++x) row.push_back(Pixel(x, 90).g);

  // One edge of the shadow lies across the middle of the view: walk over it from the lit side.
  row.assign(row.begin() + 100, row.begin() + 220);
  plain.assign(plain.begin() + 100, plain.begin() + 220);
  if (row.front() < row.back()) {
    std::reverse(row.begin(), row.end());
    std::reverse(plain.begin(), plain.end());
  }
  EXPECT_NEAR(row.front(), plain.front(), 1) << "the lit floor is not darkened";
  EXPECT_LT(row.back() + 40, plain.back()) << "the far end is in the shade";
  size_t start = 0, end = 0;  // the edge: from the last fully lit pixel to the first fully shaded one
  for (size_t x = 0; x < row.size(); ++x) {
    if (row[x] + 1 >= plain[x]) start = x;
    if (row[x] <= row.back() + 1 && end == 0) end = x;
  }
  ASSERT_LT(start, end);
  EXPECT_GE(end - start, 4u) << "a soft edge";
  EXPECT_LE(end - start, 40u);
  for (size_t x = start + 1; x <= end; ++x) EXPECT_LE(row[x], row[x - 1] + 1) << "at " << x;
}

// A solid rounded card casts a soft shadow a few pixels down: darkest just under its edge, gone
// a few pixels further out, round its corners as along its sides, and never above it.
TEST_F(WindowTest, ACardCastsASoftShadowBelowIt) {
  AddCamera({0.5f, 0.5f, 0.5f, 1});
  GameObject* canvas = AddCanvas();
  canvas->GetComponent<Canvas>()->referenceResolution = {320, 180};
  GameObject* card = engine.CreateObject("Card", canvas->transform());
  card->AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {0, 0}, {200, 80});  // x 60-260, y 50-130
  auto* image = card->AddComponent<Image>();
  image->color = {1, 1, 1, 1};
  image->cornerRadius = 12.0f;
  Frame();
  const int background = Pixel(5, 5).g;
  struct Probe {
    int x, y;
    bool dark;
  };
  const Probe probes[] = {
      {160, 132, true},  {160, 134, true},  {160, 142, false},  // under the bottom edge
      {262, 90, true},   {270, 90, false},                      // beside it
      {58, 90, true},    {50, 90, false},
      {258, 131, true},  {263, 136, false},                     // round the bottom corner
      {160, 44, false},                                         // above it: the shadow falls down
  };
  for (const Probe& p : probes) {
    int g = Pixel(p.x, p.y).g;
    if (p.dark) EXPECT_LT(g, background - 6) << p.x << "," << p.y;
    else EXPECT_NEAR(g, background, 1) << p.x << "," << p.y;
  }
  for (int y = 131; y < 142; ++y) EXPECT_LE(Pixel(160, y).g, Pixel(160, y + 1).g) << "fades out, at " << y;
}

// The frame cap: the target rate while something moves, the idle rate once the picture stands
// still, back to the target as soon as anything on screen changes.
TEST_F(WindowTest, AStillPictureIsPacedAtTheIdleRateAndMotionAtTheTarget) {
  engine.app().targetFrameRate = 60;
  engine.app().idleFrameRate = 30;
  AddCamera({0.1f, 0.1f, 0.1f, 1});
  GameObject* box = AddBox({0.9f, 0.3f, 0.2f, 1}, true);
  Frame(3);
  EXPECT_EQ(window->FrameRate(), 30);
  uint64_t start = SDL_GetPerformanceCounter();
  Frame(9);
  double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) / SDL_GetPerformanceFrequency();
  // Frames keep to a schedule, so the first of the nine may already be part-way into its period:
  // eight whole periods at 30 a second still tell the idle rate from the target's 0.15 s.
  EXPECT_GE(seconds, 8.0 / 30.0) << "still frames wait for the idle rate";

  box->transform()->localPosition = {0.5f, 0, 0};
  Frame();
  EXPECT_EQ(window->FrameRate(), 60) << "a moved object";
  Frame();
  EXPECT_EQ(window->FrameRate(), 30);
  box->GetComponent<MeshRenderer>()->sharedMaterials[0]->SetColor({0.2f, 0.9f, 0.2f, 1});
  Frame();
  EXPECT_EQ(window->FrameRate(), 60) << "a changed colour";

  engine.app().idleFrameRate = 0;
  Frame(2);
  EXPECT_EQ(window->FrameRate(), 60) << "idle pacing off";
}

// A frame that shows what the last one showed is not drawn again; one where only a colour
// changed draws the scene but keeps the shadow map; a moved caster, or a camera moved further
// than a shadow texel, redraws it.
TEST_F(WindowTest, OnlyWhatChangedIsDrawnAgain) {
  AddCamera({0, 0, 0, 1}, {0, 10, -6});
  GameObject* floor = AddBox({0.8f, 0.8f, 0.8f, 1}, false, {0, 0, 0}, {20, 0.1f, 20});
  GameObject* block = AddBox({0.8f, 0.8f, 0.8f, 1}, false, {0, 3, 0}, {1.5f, 0.2f, 1.5f});
  engine.CreateObject("Sun")->AddComponent<Light>()->shadows = true;
  Frame();
  auto first = Frame0();
  EXPECT_EQ(window->stats().shadowPasses, 1);
  EXPECT_FALSE(window->stats().sceneReused);
  Frame();
  EXPECT_TRUE(window->stats().sceneReused);
  EXPECT_EQ(Frame0(), first) << "the kept scene shows the same picture";

  floor->GetComponent<MeshRenderer>()->sharedMaterials[0]->SetColor({0.3f, 0.8f, 0.3f, 1});
  Frame();
  EXPECT_FALSE(window->stats().sceneReused);
  EXPECT_EQ(window->stats().shadowPasses, 0) << "no caster moved";
  EXPECT_NE(Frame0(), first);
  block->transform()->localPosition = {1, 3, 0};
  Frame();
  EXPECT_EQ(window->stats().shadowPasses, 1);

  // The map follows the camera in whole texels: a millimetre's move draws the scene with the
  // same map, a few metres' move draws the map again.
  Transform* camera = engine.FindWithTag("MainCamera")->transform();
  camera->localPosition.x = 0.01f;  // off a texel's edge (x = 0 is one)
  Frame();
  camera->localPosition.x += 0.001f;
  Frame();
  EXPECT_FALSE(window->stats().sceneReused);
  EXPECT_EQ(window->stats().shadowPasses, 0) << "the camera moved less than a texel";
  camera->localPosition.x += 3.0f;
  Frame();
  EXPECT_EQ(window->stats().shadowPasses, 1);
}

// The kept scene is shown again under each frame's UI: a see-through panel does not build up
// over frames, and where it has moved away the scene shows as it was.
TEST_F(WindowTest, TheUiGoesOverTheKeptSceneOnce) {
  AddCamera({0, 0, 1, 1});
  GameObject* canvas = AddCanvas();
  GameObject* panel = engine.CreateObject("Panel", canvas->transform());
  auto* rect = panel->AddComponent<RectTransform>();
  rect->Stretch();
  rect->anchorMax.x = 0.5f;  // the left half
  panel->AddComponent<Image>()->color = {1, 1, 1, 0.5f};
  Frame();
  const Rgb background = Pixel(240, 90), covered = Pixel(80, 90);
  EXPECT_LT(background.r, 15);
  EXPECT_GT(covered.r, 100);
  EXPECT_LT(covered.r, 160);
  Frame(3);
  EXPECT_TRUE(window->stats().sceneReused);
  EXPECT_EQ(Pixel(80, 90).r, covered.r);
  rect->anchorMin.x = 0.5f;
  rect->anchorMax.x = 1.0f;
  Frame();
  EXPECT_TRUE(window->stats().sceneReused);
  EXPECT_EQ(Pixel(80, 90).r, background.r);
  EXPECT_EQ(Pixel(240, 90).r, covered.r);
}

TEST_F(WindowTest, ClosingTheWindowQuitsAndGivesTheGuiBack) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Goes through SDL's own queue, which NextFrame has to read for the quit request to arrive.
  SDL_PushEvent(&quit);
  window->NextFrame();
  EXPECT_TRUE(engine.app().quitRequested());
  EXPECT_TRUE(engine.time().useSteadyClock);
  window.reset();
  // A dynamic_cast of a pointer gives null for another type instead of throwing, so this checks
  // which backend the engine is left with.
  EXPECT_NE(dynamic_cast<RecordingGuiBackend*>(&engine.guiBackend()), nullptr);
  EXPECT_FALSE(engine.time().useSteadyClock);
}

}  // namespace
}  // namespace pl
