#pragma once

#include "platform/engine/Gui.h"

namespace pl::render {

class FontSet;

// The immediate-mode pass drawn with Dear ImGui over the frame: labels, boxes and buttons in
// screen pixels, with the skin's font size, colours and alignment and the GUI colour tint.
class ImGuiGuiBackend : public GuiBackend {
 public:
  // `frameOpen` tells whether the renderer has a Dear ImGui frame open to draw into.
  ImGuiGuiBackend(const FontSet& fonts, const bool* frameOpen) : fonts_(fonts), frame_open_(frameOpen) {}
  void Draw(const GuiCommand& command) override;
  // Pressed and released inside the button's rectangle, this frame.
  bool Clicked(const GuiCommand& command) override;

  static constexpr float kDefaultFontSize = 16.0f;

 private:
  const FontSet& fonts_;
  const bool* frame_open_;
};

}  // namespace pl::render
