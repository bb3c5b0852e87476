#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Math.h"

namespace pl {

// A floating text box over a car (a player's name on a map), drawn in the immediate-mode pass.
// The box follows the object: each pass its anchor is the object's position, raised by
// `worldOffset`, as the main camera sees it; nothing is drawn while the object is behind the
// camera or no main camera exists.
class CarCustomizationGamePlay : public Behaviour {
  PL_BEHAVIOUR(CarCustomizationGamePlay)
 public:
  GuiSkin guiSkin;
  std::string text = "Player Name";
  Color color{1, 1, 1, 1};
  float fontSize = 10.0f;  // not consulted: the box is drawn at size 10
  // Horizontal shift in half box widths (1 centres the box on the anchor) and vertical shift
  // in pixels.
  float offsetX = 0.0f;
  float offsetY = 0.5f;
  bool messagePermanent = true;
  // World-space lift of the anchor above the object's origin, metres.
  Vec3 worldOffset{0.0f, 1.8f, 0.0f};

  // Box extents of the anchor rule and the anchor itself, screen pixels from the top left.
  float boxW = 150.0f;
  float boxH = 20.0f;
  Vec2 boxPosition{0.0f, 0.0f};

  // Seconds the label stays while it is not permanent; 1 from start when it is.
  float messageDuration() const { return messageDuration_; }
  void setMessageDuration(float seconds) { messageDuration_ = seconds; }

  void Start() override;
  void OnGUI() override;

  static constexpr int kBoxFontSize = 10;

 private:
  float messageDuration_ = 1.0f;
};

}  // namespace pl
