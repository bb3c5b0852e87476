#pragma once

#include <imgui.h>

#include <algorithm>

#include "platform/engine/Color.h"

namespace pl::render {

// A colour as Dear ImGui's draw lists take it, each channel clamped to 0..1 and rounded.
inline ImU32 PackColor(Color c) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// A colour tinted by another, channel by channel.
inline Color Tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace pl::render
