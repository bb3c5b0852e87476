#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Gui.h"
#include "platform/engine/Math.h"

namespace pl::render {

// Lines of text placed in a box: wrapped at spaces to the box width (explicit line breaks kept)
// and aligned by the anchor. Positions are top-left corners in pixels, y down.
struct TextLine {
  std::string text;
  Vec2 position{0.0f};
  float width = 0.0f;
};

class TextLayout {
 public:
  using Measure = std::function<float(std::string_view)>;
  // box: x, y of the top-left corner, width, height. lineHeight in pixels.
  static std::vector<TextLine> Layout(const std::string& text, const GuiRect& box, float lineHeight,
                                      TextAnchor anchor, bool wrap, const Measure& measure);
};

}  // namespace pl::render
