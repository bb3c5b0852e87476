#include "platform/render/internal/FontSet.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pl::render {
namespace {

// Latin-1, general punctuation (dashes, ellipsis, bullet) and currency signs.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20A0, 0x20BF, 0x2190, 0x2193, 0x25B2, 0x25C0, 0};
constexpr float kSizes[] = {14.0f, 20.0f, 28.0f, 40.0f, 58.0f, 84.0f};

}  // namespace

std::string FontSet::DefaultDirectory() {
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
  // Each file is read once for all its sizes, and kept only until the atlas is built.
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  files_[0] = read(regular);
  if (fs::exists(bold, ec)) files_[1] = read(bold);
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.PixelSnapH = false;
  config.FontDataOwnedByAtlas = false;
  for (float size : kSizes)
    for (int weight = 0; weight < 2; ++weight) {
      std::vector<char>& file = files_[weight];
      if (file.empty()) continue;
      if (ImFont* f = io.Fonts->AddFontFromMemoryTTF(file.data(), static_cast<int>(file.size()), size, &config, kRanges))
        fonts_.push_back({size, weight == 1, f});
    }
  if (fonts_.empty()) {
    if (warning) *warning = "the UI font " + regular.string() + " could not be read";
    fonts_.push_back({13.0f, false, io.Fonts->AddFontDefault()});
  }
}

FontSet::~FontSet() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void FontSet::Upload() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // As tall as its glyphs: rounded up to a power of two it was 4096 rows for 2205 used.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  GLint last = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Read as (1, 1, 1, coverage): what the four-channel atlas held, at a quarter of the memory.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_)));
  // The glyphs' places stay; the pixels, the font files and the build settings go.
  io.Fonts->ClearTexData();
  io.Fonts->ClearInputData();
  for (std::vector<char>& file : files_) std::vector<char>().swap(file);
}

ImFont* FontSet::Pick(float pixels, bool bold) const {
  ImFont* best = nullptr;
  float bestSize = 0.0f;
  for (const Entry& e : fonts_) {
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
