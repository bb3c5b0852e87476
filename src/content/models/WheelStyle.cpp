/*
 * Supplies wheel designs from a fixed table and reads a wheel's look from JSON. FromJson picks a
 * table row through Preset, then lets the color, caliper and spokes entries replace single fields,
 * so a malformed entry costs only that field and the rest of the style stands. The numbers in the
 * table are interpreted by the wheel builder's spoke code, where a count or width can mean
 * different things for different spoke kinds.
 */
#include "content/models/WheelStyle.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pl {
namespace {

// One row of the table below, which is filled by position, so reordering these fields means
// rewriting the rows. In Disc rows, count and width give the number and radius of the holes; in
// Star rows, width is measured at the hub.
struct Preset {
  WheelStyle::Spokes spokes;
  int count;
  float width, dish, rim;
  bool cap;
};

// Thirty designs: every spoke kind at several counts, widths, depths and rim sizes.
constexpr Preset kPresets[WheelStyle::kPresetCount] = {
    {WheelStyle::Spokes::Bar, 5, 0.065f, 0.03f, 0.68f, true},      {WheelStyle::Spokes::Bar, 6, 0.05f, 0.025f, 0.7f, true},
    {WheelStyle::Spokes::Split, 5, 0.035f, 0.03f, 0.7f, true},     {WheelStyle::Spokes::Twisted, 5, 0.05f, 0.03f, 0.7f, true},
    {WheelStyle::Spokes::Mesh, 8, 0.022f, 0.035f, 0.7f, true},     {WheelStyle::Spokes::Disc, 5, 0.07f, 0.015f, 0.64f, false},
    {WheelStyle::Spokes::Star, 5, 0.11f, 0.03f, 0.7f, true},       {WheelStyle::Spokes::Dish, 8, 0.03f, 0.08f, 0.68f, true},
    {WheelStyle::Spokes::Turbine, 10, 0.06f, 0.025f, 0.7f, true},  {WheelStyle::Spokes::Bar, 10, 0.03f, 0.03f, 0.74f, true},
    {WheelStyle::Spokes::Split, 6, 0.03f, 0.04f, 0.72f, true},     {WheelStyle::Spokes::Twisted, 7, 0.04f, 0.03f, 0.74f, true},
    {WheelStyle::Spokes::Star, 6, 0.09f, 0.035f, 0.72f, false},    {WheelStyle::Spokes::Dish, 12, 0.022f, 0.09f, 0.66f, true},
    {WheelStyle::Spokes::Mesh, 10, 0.018f, 0.03f, 0.74f, true},    {WheelStyle::Spokes::Disc, 8, 0.05f, 0.02f, 0.66f, true},
    {WheelStyle::Spokes::Bar, 3, 0.1f, 0.035f, 0.66f, true},       {WheelStyle::Spokes::Turbine, 7, 0.08f, 0.03f, 0.68f, false},
    {WheelStyle::Spokes::Split, 7, 0.028f, 0.035f, 0.76f, true},   {WheelStyle::Spokes::Bar, 8, 0.04f, 0.05f, 0.72f, true},
    {WheelStyle::Spokes::Star, 4, 0.13f, 0.03f, 0.64f, true},      {WheelStyle::Spokes::Twisted, 10, 0.03f, 0.03f, 0.76f, true},
    {WheelStyle::Spokes::Dish, 6, 0.045f, 0.1f, 0.64f, true},      {WheelStyle::Spokes::Mesh, 6, 0.028f, 0.04f, 0.68f, false},
    {WheelStyle::Spokes::Disc, 4, 0.08f, 0.02f, 0.62f, true},      {WheelStyle::Spokes::Bar, 7, 0.045f, 0.02f, 0.78f, true},
    {WheelStyle::Spokes::Split, 10, 0.02f, 0.03f, 0.78f, true},    {WheelStyle::Spokes::Turbine, 12, 0.05f, 0.02f, 0.74f, true},
    {WheelStyle::Spokes::Star, 8, 0.07f, 0.04f, 0.76f, true},      {WheelStyle::Spokes::Bar, 12, 0.025f, 0.035f, 0.8f, true},
};

// Writes to `out` only after each element has passed, so a rejected colour leaves the caller's
// default whole. Three numbers give alpha 1, and values outside 0 to 1 are clamped.
bool ReadColor(const nlohmann::json& v, Color* out) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    c[i] = std::clamp(v[i].get<float>(), 0.0f, 1.0f);
  }
  *out = Color{c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

WheelStyle WheelStyle::Preset(int rim, Color rimColor) {
  // A negative number has a negative remainder in C++, hence the second step: -1 gives 29, 30
  // gives 0 and 31 gives 1.
  int i = ((rim % kPresetCount) + kPresetCount) % kPresetCount;
  const auto& p = kPresets[i];
  WheelStyle s;
  s.spokes = p.spokes;
  s.spokeCount = p.count;
  s.spokeWidth = p.width;
  s.dish = p.dish;
  s.rimSize = p.rim;
  s.centreCap = p.cap;
  s.rimColor = rimColor;
  return s;
}

WheelStyle WheelStyle::FromJson(const nlohmann::json& wheel) {
  if (!wheel.is_object()) {
    Log::Warning("Wheel style: expected an object with \"rim\" and \"color\"; using rim 0");
    return Preset(0);
  }
  int rim = 0;
  if (auto it = wheel.find("rim"); it != wheel.end()) {
    if (it->is_number_integer()) rim = it->get<int>();
    else Log::Warning("Wheel style: \"rim\" is not a whole number; using rim 0");
  }
  WheelStyle s = Preset(rim);
  // A missing key keeps the default silently; only a value that is present but malformed is
  // logged.
  if (auto it = wheel.find("color"); it != wheel.end() && !ReadColor(*it, &s.rimColor))
    Log::Warning("Wheel style: \"color\" is not [r, g, b] or [r, g, b, a]; kept the default");
  if (auto it = wheel.find("caliper"); it != wheel.end() && !ReadColor(*it, &s.caliperColor))
    Log::Warning("Wheel style: \"caliper\" is not [r, g, b] or [r, g, b, a]; kept the default");
  if (auto it = wheel.find("spokes"); it != wheel.end()) {
    // Replaces the count alone: spokeWidth stays as the preset set it, so a high count packs the
    // same spokes closer together.
    if (it->is_number_integer()) s.spokeCount = std::clamp(it->get<int>(), 3, 20);
    else Log::Warning("Wheel style: \"spokes\" is not a whole number; kept the default");
  }
  return s;
}

}  // namespace pl
