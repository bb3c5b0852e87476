#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Texture.h"

namespace pl {

class GarageController;
class InputField;
class RawImage;
class Text;

// The paint picker of the garage's paint panel. While its object is active (the picker is
// open) a touch or drag on the colour field picks the pixel under the finger; each drag step
// and the release apply it to the bound body and store it as that car's paint.
// The picker binds the shown car when it opens and again whenever the garage shows another car
// (the body is the first active object tagged "ColorBody", the car the garage's current one), so
// a pick always lands on the car on screen, the first one included.
class ColorPicker : public Behaviour {
  PL_BEHAVIOUR(ColorPicker)
 public:
  // The colour field's picture.
  std::shared_ptr<Texture> colorSpace;
  // The body that receives the applied colour; may be empty.
  Ref<GameObject> receiver;
  // Operations called on the receiver with the applied colour, and at start to ask its colour
  // (the colour travels as the text "r g b a").
  std::string colorSetFunctionName = "OnSetNewColor";
  std::string colorGetFunctionName = "OnGetColor";
  Color pendingColor;
  Color selectedColor;
  int carId = 0;
  std::string titleText = "Color Picker";
  // Top-left corner of the colour field, GUI pixels; follows the screen size.
  Vec2 startPos{20.0f, 20.0f};

  // On-screen parts: the field's picture (placed over the field's square every frame), the
  // swatch of the working colour, the title and the "#RRGGBB" edit field.
  Ref<RawImage> colorField;
  Ref<RawImage> swatch;
  Ref<Text> titleLabel;
  Ref<InputField> hexField;

  static void Bind(Registry& r);

  void Awake() override;
  // Opening binds the shown car and shows its stored paint (nothing is painted or stored by that).
  void OnEnable() override;
  void Start() override;
  void Update() override;

  // The working colour: stored as "car_color" and shown in the swatch.
  void SetColor(Color color);
  Color GetColor() { return pendingColor; }
  void ApplyColor();
  // A colour reported by the receiver becomes the working and the applied colour.
  void NotifyColor(Color color);
  void SetTitle(const std::string& title, Color color);
  // The edit field's entry, "#RRGGBB" or "RRGGBB": picked and applied like a drag step.
  // Anything else puts the field back to the working colour.
  void SetHexColor(std::string hex);

  // The colour field's square: side H/3, 50 pixels in from the right, top at H/6 (GUI pixels,
  // origin top left, whole numbers).
  static GuiRect FieldRect(int screenWidth, int screenHeight);
  // The colorSpace pixel under a GUI point inside the field; nullopt outside it or without a picture.
  std::optional<Color> PixelAt(Vec2 guiPoint, int screenWidth, int screenHeight) const;

 private:
  GarageController* Garage();
  void BindShownCar();
  void ShowColor();
  void PlaceField(int screenWidth, int screenHeight);

  std::shared_ptr<Texture> swatchTexture_;
};

}  // namespace pl
