#include "garage/ColorPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "garage/GarageController.h"
#include "garage/internal/ColorText.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/store/ColorValue.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "progress/SavedProgress.h"

namespace pl {
namespace {

// Clamps before scaling, so the result stays within 0 to 255; 0.5 gives 127.5, which rounds to
// 128.
int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::string HexOf(Color c) {
  // Room for exactly "#", six hex digits and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", Byte(c.r), Byte(c.g), Byte(c.b));
  return text;
}

// Reads two digits per channel, high digit first: in "#FF8000" the middle pair gives 8 * 16 + 0 =
// 128, so the colour is 1, 128/255, 0. Alpha is set to 1. A wrong length or a character that is
// not a hex digit gives nullopt.
std::optional<Color> ParseHex(std::string hex) {
  if (!hex.empty() && hex.front() == '#') hex.erase(0, 1);
  if (hex.size() != 6) return std::nullopt;
  unsigned channels[3];
  for (int i = 0; i < 3; ++i) {
    unsigned value = 0;
    for (int j = 0; j < 2; ++j) {
      char ch = hex[i * 2 + j];
      int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                  : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                           : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    channels[i] = value;
  }
  return Color(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, 1.0f);
}

}  // namespace

void ColorPicker::Bind(Registry& r) {
  r.Bind("ApplyColor", &ColorPicker::ApplyColor);
  r.Bind("SetHexColor", &ColorPicker::SetHexColor);
}

void ColorPicker::Awake() {
  swatchTexture_ = std::make_shared<Texture>();
  swatchTexture_->name = "ColorPickerSwatch";
  swatchTexture_->width = 1;
  swatchTexture_->height = 1;
  swatchTexture_->rgba.assign(4, 0);
  if (RawImage* image = swatch.get()) image->texture = swatchTexture_;
  if (RawImage* field = colorField.get()) field->texture = colorSpace;
  if (Text* label = titleLabel.get()) label->text = titleText;
}

void ColorPicker::OnEnable() {
  BindShownCar();
  GarageController* garage = Garage();
  if (!garage) return;
  pendingColor = selectedColor = SavedProgress(Prefs()).PaintOf(carId);
  ShowColor();
}

GarageController* ColorPicker::Garage() {
  GameObject* controllerObject = engine().Find("GarageController");
  return controllerObject ? controllerObject->GetComponent<GarageController>() : nullptr;
}

void ColorPicker::BindShownCar() {
  GarageController* garage = Garage();
  // A body that is gone, or the garage showing another car: bind the one shown now.
  if (receiver && (!garage || carId == garage->currentCarId)) return;
  receiver = engine().FindWithTag("ColorBody");
  if (garage) carId = garage->currentCarId;
}

void ColorPicker::Start() {
  GameObject* body = receiver.get();
  if (!body) {
    ShowColor();
    return;
  }
  OpValue reported;
  // The receiver's colour is taken only if the call succeeds, returns text and the text decodes.
  // In the other cases the picker shows the colour it already has.
  if (engine().CallOperation(body, colorGetFunctionName, std::nullopt, &reported)) {
    if (const std::string* text = std::get_if<std::string>(&reported)) {
      if (auto color = garage_detail::ColorText::Decode(*text)) {
        NotifyColor(*color);
        return;
      }
    }
  }
  ShowColor();
}

void ColorPicker::Update() {
  Engine& e = engine();
  int w = e.app().screenWidth;
  int h = e.app().screenHeight;
  PlaceField(w, h);
  const Input& input = e.input();
  if (input.touchCount() == 0) return;
  const Touch touch = input.GetTouch(0);
  // Touches come from the bottom left; the field is laid out from the top left.
  Vec2 gui{touch.position.x, static_cast<float>(h) - touch.position.y};
  std::optional<Color> pixel = PixelAt(gui, w, h);
  switch (touch.phase) {
    case TouchPhase::Began:
      SetColor(pixel ? *pixel : selectedColor);
      break;
    case TouchPhase::Moved:
      if (pixel) {
        SetColor(*pixel);
        ApplyColor();
      }
      break;
    case TouchPhase::Ended:
      if (pixel) ApplyColor();
      break;
    case TouchPhase::Stationary:
    case TouchPhase::Canceled:
      break;
  }
}

void ColorPicker::SetColor(Color color) {
  WriteColor(Prefs(), keys::kCarColor, color);
  pendingColor = color;
  ShowColor();
}

void ColorPicker::ApplyColor() {
  selectedColor = pendingColor;
  BindShownCar();
  GameObject* body = receiver.get();
  if (!body) return;  // no car to paint
  // A receiver without the operation is not an error; the paint is stored all the same.
  engine().CallOperation(body, colorSetFunctionName, garage_detail::ColorText::Encode(selectedColor));
  WriteColor(Prefs(), keys::PaintCar(carId), selectedColor);
}

void ColorPicker::NotifyColor(Color color) {
  SetColor(color);
  selectedColor = color;
}

void ColorPicker::SetTitle(const std::string& title, Color color) {
  titleText = title;
  if (Text* label = titleLabel.get()) {
    label->text = title;
    label->color = color;
  }
}

void ColorPicker::SetHexColor(std::string hex) {
  auto color = ParseHex(hex);
  if (!color) {
    ShowColor();
    return;
  }
  SetColor(*color);
  ApplyColor();
}

GuiRect ColorPicker::FieldRect(int screenWidth, int screenHeight) {
  // Whole-number division: on a 1280 x 720 screen the side is 240, the left edge 1280 - 240 - 50 =
  // 990 and the top 120.
  int side = screenHeight / 3;
  return {static_cast<float>(screenWidth - side - 50), static_cast<float>(screenHeight / 6), static_cast<float>(side),
          static_cast<float>(side)};
}

std::optional<Color> ColorPicker::PixelAt(Vec2 guiPoint, int screenWidth, int screenHeight) const {
  const Texture* picture = colorSpace.get();
  // Four bytes per pixel are needed for the whole picture; the check keeps the index computed
  // below inside the buffer.
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->rgba.size() < static_cast<size_t>(picture->width) * picture->height * 4)
    return std::nullopt;
  GuiRect field = FieldRect(screenWidth, screenHeight);
  int side = static_cast<int>(field.width);
  int x = static_cast<int>(std::floor(guiPoint.x)) - static_cast<int>(field.x);
  int y = static_cast<int>(std::floor(guiPoint.y)) - static_cast<int>(field.y);
  if (side <= 0 || x < 0 || y < 0 || x >= side || y >= side) return std::nullopt;
  // Scales from field to picture: with a side of 240 and a picture 256 wide, x = 120 gives column
  // 128. As x is below side, the column stays below the width.
  int column = x * picture->width / side;
  // With a height of 256 and y = 60 this is 255 - 64 = 191; the index below flips it back to row
  // 64 from the top.
  int rowFromBottom = picture->height - 1 - y * picture->height / side;
  // The picture's rows are kept top first.
  size_t at = (static_cast<size_t>(picture->height - 1 - rowFromBottom) * picture->width + column) * 4;
  const auto& p = picture->rgba;
  return Color(p[at] / 255.0f, p[at + 1] / 255.0f, p[at + 2] / 255.0f, p[at + 3] / 255.0f);
}

void ColorPicker::ShowColor() {
  if (swatchTexture_) {
    swatchTexture_->rgba = {static_cast<uint8_t>(Byte(pendingColor.r)), static_cast<uint8_t>(Byte(pendingColor.g)),
                             static_cast<uint8_t>(Byte(pendingColor.b)), static_cast<uint8_t>(Byte(pendingColor.a))};
    ++swatchTexture_->version;
  }
  if (InputField* field = hexField.get()) field->SetTextWithoutNotify(HexOf(pendingColor));
}

// Places the picture over the square that PixelAt tests, so that the finger picks the pixel it
// covers. GUI y runs down and screen y runs up: on a 720 high screen a field from 120 to 360 has
// its lower edge at 360 and its upper edge at 600. Both corners are converted to canvas units.
void ColorPicker::PlaceField(int screenWidth, int screenHeight) {
  GuiRect field = FieldRect(screenWidth, screenHeight);
  startPos = {field.x, field.y};
  RawImage* image = colorField.get();
  auto* rt = image ? image->GetComponent<RectTransform>() : nullptr;
  Canvas* canvas = image ? image->gameObject()->GetComponentInParent<Canvas>() : nullptr;
  if (!rt || !canvas) return;
  Vec2 lo = canvas->FromScreen({field.x, static_cast<float>(screenHeight) - field.y - field.height}, screenWidth,
                               screenHeight);
  Vec2 hi = canvas->FromScreen({field.x + field.width, static_cast<float>(screenHeight) - field.y}, screenWidth,
                               screenHeight);
  // The whole canvas stands in as the parent when the direct parent has no RectTransform.
  Rect parent{0, 0, canvas->referenceResolution.x, canvas->referenceResolution.y};
  Transform* up = rt->transform()->parent();
  if (auto* prt = up ? up->gameObject()->GetComponent<RectTransform>() : nullptr) parent = prt->CanvasRect();
  // With anchors and pivot at the lower left, the position is simply the lower corner minus the
  // parent's corner, and the size is the difference of the two corners.
  rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
  rt->pivot = {0.0f, 0.0f};
  rt->anchoredPosition = lo - Vec2(parent.x, parent.y);
  rt->sizeDelta = hi - lo;
}

}  // namespace pl
