/*
 * Breaks text into lines and places each one in a box. Layout splits at newlines, hands each
 * paragraph to Wrap when wrapping is on, then shifts the block and its lines according to the
 * anchor. Widths come from the caller's measure function, so it must use the font and size that
 * will be drawn.
 */
#include "platform/render/internal/TextLayout.h"

namespace pl::render {
namespace {

void Wrap(std::string_view para, float maxWidth, const TextLayout::Measure& measure, std::vector<std::string>& out) {
  if (para.empty()) {
    out.emplace_back();
    return;
  }
  std::string line;
  size_t i = 0;
  while (i < para.size()) {
    size_t end = para.find(' ', i);
    if (end == std::string_view::npos) end = para.size();
    std::string_view word = para.substr(i, end - i);
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    // The line must be non-empty to break, so a word wider than the box gets a line of its own and
    // overflows.
    if (!line.empty() && measure(candidate) > maxWidth) {
      out.push_back(line);
      line = std::string(word);
    } else {
      line = std::move(candidate);
    }
    i = end + 1;
  }
  out.push_back(line);
}

}  // namespace

std::vector<TextLine> TextLayout::Layout(const std::string& text, const GuiRect& box, float lineHeight,
                                         TextAnchor anchor, bool wrap, const Measure& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
    if (wrap && box.width > 0.0f) Wrap(para, box.width, measure, lines);
    else lines.emplace_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }

  int col = 0, row = 0;
  switch (anchor) {
    case TextAnchor::UpperLeft: col = 0, row = 0; break;
    case TextAnchor::UpperCenter: col = 1, row = 0; break;
    case TextAnchor::UpperRight: col = 2, row = 0; break;
    case TextAnchor::MiddleLeft: col = 0, row = 1; break;
    case TextAnchor::MiddleCenter: col = 1, row = 1; break;
    case TextAnchor::MiddleRight: col = 2, row = 1; break;
    case TextAnchor::LowerLeft: col = 0, row = 2; break;
    case TextAnchor::LowerCenter: col = 1, row = 2; break;
    case TextAnchor::LowerRight: col = 2, row = 2; break;
  }
  float total = lineHeight * static_cast<float>(lines.size());
  // Row 0, 1 or 2 takes none, half or all of the spare height: three 20-pixel lines in a 100-pixel
  // box start 0, 20 or 40 down. Text taller than the box makes the spare negative, so centred text
  // spills out evenly at both ends.
  float y = box.y + (box.height - total) * 0.5f * static_cast<float>(row);
  std::vector<TextLine> out;
  for (auto& l : lines) {
    float w = measure(l);
    float x = box.x + (box.width - w) * 0.5f * static_cast<float>(col);
    out.push_back({std::move(l), {x, y}, w});
    y += lineHeight;
  }
  return out;
}

}  // namespace pl::render
