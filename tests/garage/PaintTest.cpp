#include <gtest/gtest.h>

#include "GarageFeatureFixture.h"
#include "car/CarCustomizationMap.h"
#include "platform/engine/Input.h"
#include "platform/store/ColorValue.h"

namespace pl::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

class PaintTest : public GarageFeatureFixture {
 protected:
  // ShowPaint is a toggle, so this must be called while the panel is closed. The step lets the
  // picker start before it is used.
  ColorPicker* OpenPaint() {
    ui->ShowPaint();
    Step();
    return engine.FindObjectOfType<ColorPicker>();
  }
  // A touch in GUI pixels (origin top left) on the 1280 x 720 screen.
  void Touch(TouchPhase phase, float x, float y) {
    // Input counts y from the bottom, so GUI y 130 becomes 590. The constant ties this helper to a
    // screen 720 pixels high.
    Vec2 screen{x, 720.0f - y};
    if (phase == TouchPhase::Began) engine.input().TouchDown(0, screen);
    if (phase == TouchPhase::Moved) engine.input().TouchMove(0, screen);
    if (phase == TouchPhase::Ended) engine.input().TouchUp(0, screen);
    // One step per touch event, so the picker handles each phase in a frame of its own.
    Step();
  }
};

TEST_F(PaintTest, TheFirstPickAfterOpeningOrACarChangePaintsAndStoresTheShownCar) {
  ReturningPlayer(0);
  WriteColor(store, keys::PaintCar(0), kBlue);
  WriteColor(store, keys::PaintCar(1), kWhite);
  OpenGarage();
  EXPECT_EQ(BodyColor(), kBlue) << "shown in its stored paint";
  ColorPicker* picker = OpenPaint();
  EXPECT_EQ(picker->GetColor(), kBlue) << "opening shows the car's paint";
  EXPECT_EQ(BodyColor(), kBlue) << "and paints nothing";
  EXPECT_EQ(ReadColor(store, keys::PaintCar(0)), kBlue);

  picker->SetColor(kRed);
  picker->ApplyColor();
  EXPECT_EQ(BodyColor(), kRed) << "the first pick paints";
  EXPECT_EQ(ReadColor(store, keys::PaintCar(0)), kRed);

  // Another car while the panel stays open: the next pick lands on it, never on the car gone.
  garage->NextCar();
  Step();
  EXPECT_EQ(BodyColor(), kWhite);
  picker->SetColor(kGreen);
  picker->ApplyColor();
  EXPECT_EQ(picker->carId, 1);
  EXPECT_EQ(BodyColor(), kGreen);
  EXPECT_EQ(ReadColor(store, keys::PaintCar(1)), kGreen);
  EXPECT_EQ(ReadColor(store, keys::PaintCar(0)), kRed);

  // Closed, another car, opened again: the first pick paints that car.
  ui->ShowPaint();
  garage->PreviousCar();
  Step();
  picker = OpenPaint();
  EXPECT_EQ(picker->GetColor(), kRed);
  picker->SetColor(kWhite);
  picker->ApplyColor();
  EXPECT_EQ(BodyColor(), kWhite);
  EXPECT_EQ(ReadColor(store, keys::PaintCar(0)), kWhite);
  EXPECT_EQ(ReadColor(store, keys::PaintCar(1)), kGreen);
}

TEST_F(PaintTest, TouchesPickTheFieldPixelAndEveryPickIsKeptAsTheCarColour) {
  ReturningPlayer(0);
  OpenGarage();
  ColorPicker* picker = OpenPaint();
  // The field: 240 pixels square at x 990, y 120; the 2 x 2 picture has red and green on top.
  Touch(TouchPhase::Began, 1000, 130);
  EXPECT_EQ(picker->GetColor(), kRed);
  EXPECT_EQ(ReadColor(store, keys::kCarColor), kRed);
  Touch(TouchPhase::Moved, 1200, 130);
  EXPECT_EQ(BodyColor(), kGreen) << "the first drag step paints";
  Touch(TouchPhase::Moved, 1200, 350);
  EXPECT_EQ(picker->GetColor(), kWhite);
  EXPECT_EQ(BodyColor(), kWhite);
  Touch(TouchPhase::Moved, 1000, 350);
  Touch(TouchPhase::Ended, 1000, 350);
  EXPECT_EQ(BodyColor(), kBlue);
  EXPECT_EQ(ReadColor(store, keys::PaintCar(0)), kBlue);
  EXPECT_EQ(ReadColor(store, keys::kCarColor), kBlue);

  Touch(TouchPhase::Began, 1000, 130);  // a press that leaves the field picks nothing
  Touch(TouchPhase::Moved, 500, 130);
  Touch(TouchPhase::Ended, 500, 130);
  EXPECT_EQ(picker->GetColor(), kRed);
  EXPECT_EQ(BodyColor(), kBlue);
  Touch(TouchPhase::Began, 100, 100);  // outside: back to the applied colour
  Touch(TouchPhase::Ended, 100, 100);
  EXPECT_EQ(picker->GetColor(), kBlue);
  EXPECT_EQ(ReadColor(store, keys::kCarColor), kBlue);
}

// One point on a screen of the given size and the colour expected there; an empty color means the
// point lies outside the field.
struct PixelCase {
  const char* name;
  int width, height;
  Vec2 point;
  std::optional<Color> color;
};

class PaintPixelTest : public PaintTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PaintPixelTest, FieldLayoutAndPixelRule) {
  // The picker belongs to no game object here, as PixelAt needs only the picture and its
  // arguments.
  ColorPicker picker;
  picker.colorSpace = std::make_shared<Texture>();
  picker.colorSpace->width = 2;
  picker.colorSpace->height = 2;
  picker.colorSpace->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(picker.PixelAt(GetParam().point, GetParam().width, GetParam().height), GetParam().color);
}

// On the 1280 x 720 screen the field covers x 990 to 1229 and y 120 to 359, so 1229 is the last
// column that hits and 1230 misses. The Full HD rows show that the field moves with the screen
// size: x 1690 hits there. The name of each row becomes part of the test name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PaintPixelTest,
                         ::testing::Values(PixelCase{"TopLeft", 1280, 720, {990, 120}, kRed},
                                           PixelCase{"TopRightEdge", 1280, 720, {1229, 120}, kGreen},
                                           PixelCase{"BottomLeft", 1280, 720, {990, 359}, kBlue},
                                           PixelCase{"PastTheRightEdge", 1280, 720, {1230, 200}, std::nullopt},
                                           PixelCase{"AboveTheTop", 1280, 720, {1000, 119}, std::nullopt},
                                           PixelCase{"FullHdCentreRight", 1920, 1080, {1690, 400}, kWhite},
                                           PixelCase{"FullHdOutside", 1920, 1080, {1500, 400}, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintTest, AReceiverWithoutTheOperationIsStillStoredAndTheStartAsksItsColour) {
  ReturningPlayer(0);
  WriteColor(store, keys::PaintCar(0), kGreen);
  OpenGarage();
  GameObject* holder = engine.CreateObject("SecondPicker");
  holder->SetActive(false);
  auto* picker = holder->AddComponent<ColorPicker>();
  picker->receiver = engine.FindWithTag("ColorBody");
  holder->SetActive(true);
  Step();
  EXPECT_EQ(picker->GetColor(), kGreen) << "reported by the body";
  EXPECT_EQ(picker->selectedColor, kGreen);

  picker->SetColor(kRed);
  picker->ApplyColor();  // "OnSetNewColor" matches nothing on the body
  EXPECT_EQ(BodyColor(), kGreen);
  EXPECT_EQ(ReadColor(store, keys::PaintCar(0)), kRed);
}

class MapPaintTest : public GarageFeatureFixture {
 protected:
  // A map car whose body holds `names` as materials.
  GameObject* MapCar(const std::vector<std::string>& names, std::shared_ptr<Material>* designed) {
    GameObject* car = engine.CreateObject("MapCar");
    GameObject* body = engine.CreateObject("Body", engine.CreateObject("Shell", car->transform())->transform());
    body->tag = "ColorBody";
    auto* renderer = body->AddComponent<MeshRenderer>();
    for (const std::string& name : names) {
      auto material = std::make_shared<Material>(name, Color(0.5f, 0.5f, 0.5f, 1));
      if (name == "CarPaint" && !*designed) *designed = material;
      renderer->sharedMaterials.push_back(material);
    }
    car->AddComponent<CarCustomizationMap>()->paintMaterial = *designed;
    return car;
  }
  std::vector<Color> Painted(GameObject* car) {
    std::vector<Color> out;
    for (const auto& m : car->transform()->Find("Shell/Body")->gameObject()->GetComponent<MeshRenderer>()->sharedMaterials)
      out.push_back(m->color());
    return out;
  }
};

TEST_F(MapPaintTest, TheLaterMaterialInstanceOfThePaintWinsAndTheGarageColourCarriesOver) {
  OpenGarage();  // a fresh install paints car 0 at random
  Color garageColor = BodyColor();
  EXPECT_EQ(garageColor.a, 1.0f);
  std::shared_ptr<Material> designed;
  GameObject* car = MapCar({"CarPaint", "Glass", "CarPaint"}, &designed);
  Step();
  Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(Painted(car), (std::vector<Color>{grey, grey, garageColor}));
  auto* map = car->GetComponent<CarCustomizationMap>();
  EXPECT_EQ(map->currentPaintMaterial->name, "CarPaint (Instance)");
  EXPECT_EQ(map->paintColor, garageColor);
  EXPECT_EQ(designed->color(), grey) << "the asset itself stays";
}

TEST_F(MapPaintTest, ABodyWithoutThePaintMaterialIsNotPainted) {
  OpenGarage();
  // Passed in already filled, because a body with only Chrome gives MapCar no material to choose.
  auto designed = std::make_shared<Material>("CarPaint", Color(0.5f, 0.5f, 0.5f, 1));
  GameObject* car = MapCar({"Chrome"}, &designed);
  Step();
  EXPECT_EQ(Painted(car), (std::vector<Color>{{0.5f, 0.5f, 0.5f, 1}}));
  // The warning names the instance that was looked for and not found.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "CarPaint (Instance)"));
}

}  // namespace
}  // namespace pl::testing
