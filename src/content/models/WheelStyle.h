#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Color.h"

namespace pl {

// The look of one wheel set: rim design, spokes and colours. `Preset(n)` gives thirty designs
// that differ in shape; the catalogue picks one and its colour.
struct WheelStyle {
  enum class Spokes { Bar, Split, Twisted, Mesh, Disc, Star, Dish, Turbine };

  Spokes spokes = Spokes::Bar;
  int spokeCount = 5;          // 3..20
  float spokeWidth = 0.06f;    // of the wheel diameter
  float dish = 0.03f;          // how deep the spoke face sits inside the lip
  float rimSize = 0.68f;       // rim diameter as a share of the tyre's (0.5..0.85)
  bool centreCap = true;
  Color rimColor{0.78f, 0.79f, 0.82f, 1};
  Color tyreColor{0.07f, 0.07f, 0.08f, 1};
  Color caliperColor{0.75f, 0.1f, 0.08f, 1};

  // Thirty rim designs (index wraps), in the given rim colour.
  static WheelStyle Preset(int rim, Color rimColor = {0.78f, 0.79f, 0.82f, 1});
  static constexpr int kPresetCount = 30;
  // {"rim": N, "color": [r, g, b] or [r, g, b, a]} plus optional overrides "spokes" (a count),
  // "caliper" (a colour). Fields of the wrong type are logged and skipped.
  static WheelStyle FromJson(const nlohmann::json& wheel);
};

}  // namespace pl
