/*
 * Loads a regular and an optional bold typeface into Dear ImGui's atlas at six pixel sizes, then
 * chooses among them for each text. Load leaves at least one entry in fonts_, falling back to the
 * built-in font; Pick only searches that list, so Load has to run first.
 */
#include "platform/render/internal/FontSet.h"

#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace pl::render {
namespace {

// Latin-1, general punctuation (dashes, ellipsis, bullet) and currency signs.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20A0, 0x20BF, 0x2190, 0x2193, 0x25B2, 0x25C0, 0};
constexpr float kSizes[] = {14.0f, 20.0f, 28.0f, 40.0f, 58.0f, 84.0f};

}  // namespace

std::string FontSet::DefaultDirectory() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("PITLANE_FONT_DIR"); dir && *dir) return dir;
  return "/usr/share/fonts/truetype/dejavu";
}

void FontSet::Load(const std::string& directory, std::string* warning) {
  ImGuiIO& io = ImGui::GetIO();
  namespace fs = std::filesystem;
  const fs::path regular = fs::path(directory) / "DejaVuSans.ttf";
  const fs::path bold = fs::path(directory) / "DejaVuSans-Bold.ttf";
  std::error_code ec;
  if (!fs::exists(regular, ec)) {
    if (warning) *warning = "the UI font " + regular.string() + " is missing; install fonts-dejavu-core";
    ImFont* f = io.Fonts->AddFontDefault();
    fonts_.push_back({13.0f, false, f});
    return;
  }
  // Without the bold file only regular entries exist, and Pick then ignores the weight asked for.
  bool haveBold = fs::exists(bold, ec);
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.PixelSnapH = false;
  for (float size : kSizes) {
    // The atlas keeps the pointer to kRanges until it is built, so that array has to outlive this
    // call.
    if (ImFont* f = io.Fonts->AddFontFromFileTTF(regular.c_str(), size, &config, kRanges)) fonts_.push_back({size, false, f});
    if (haveBold)
      if (ImFont* f = io.Fonts->AddFontFromFileTTF(bold.c_str(), size, &config, kRanges)) fonts_.push_back({size, true, f});
  }
  if (fonts_.empty()) {
    if (warning) *warning = "the UI font " + regular.string() + " could not be read";
    fonts_.push_back({13.0f, false, io.Fonts->AddFontDefault()});
  }
}

// With all sizes loaded, 16 pixels picks the 20 font and 100 pixels picks the 84 one.
ImFont* FontSet::Pick(float pixels, bool bold) const {
  ImFont* best = nullptr;
  float bestSize = 0.0f;
  for (const Entry& e : fonts_) {
    // The other weight is passed over only while the wanted one has an entry, so a missing weight
    // never leaves the search empty-handed.
    if (e.bold != bold && std::any_of(fonts_.begin(), fonts_.end(), [&](const Entry& o) { return o.bold == bold; }))
      continue;
    bool fits = e.size >= pixels;
    bool bestFits = bestSize >= pixels;
    // The smallest size that is large enough, else the largest there is.
    if (!best || (fits && (!bestFits || e.size < bestSize)) || (!fits && !bestFits && e.size > bestSize)) {
      best = e.font;
      bestSize = e.size;
    }
  }
  return best ? best : ImGui::GetFont();
}

}  // namespace pl::render
