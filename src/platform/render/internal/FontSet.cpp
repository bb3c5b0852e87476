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
constexpr float kSizes[] = {14.0f, 20.0f, 28.0f, 40.0f, 58.0f};
// Text this large is rare at a phone's usual scale (the countdown, the results): its glyphs,
// more than half of all the glyphs' area, are made the first time one of them is asked for.
constexpr float kLargeSizes[] = {84.0f};

std::vector<char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

ImFontConfig Config() {
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.PixelSnapH = false;
  config.FontDataOwnedByAtlas = false;
  return config;
}

// Builds the atlas and gives it to the GL as one channel, read as (1, 1, 1, coverage): what
// the four-channel atlas held, at a quarter of the memory. Then the glyphs' places stay and
// the pixels and build settings go.
void UploadAtlas(ImFontAtlas& atlas, unsigned int& texture) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // As tall as its glyphs: rounded up to a power of two it was 4096 rows for 2205 used.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  GLint last = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
  if (!texture) glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
  atlas.ClearTexData();
  atlas.ClearInputData();
}

}  // namespace

std::string FontSet::DefaultDirectory() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("PITLANE_FONT_DIR"); dir && *dir) return dir;
  return "/usr/share/fonts/truetype/dejavu";
}

void FontSet::Load(const std::string& directory, std::string* warning) {
  ImGuiIO& io = ImGui::GetIO();
  namespace fs = std::filesystem;
  files_[0] = fs::path(directory) / "DejaVuSans.ttf";
  files_[1] = fs::path(directory) / "DejaVuSans-Bold.ttf";
  std::error_code ec;
  if (!fs::exists(files_[0], ec)) {
    if (warning) *warning = "the UI font " + files_[0].string() + " is missing; install fonts-dejavu-core";
    ImFont* f = io.Fonts->AddFontDefault();
    fonts_.push_back({13.0f, false, f});
    return;
  }
  if (!fs::exists(files_[1], ec)) files_[1].clear();
  // Each file is read once for all its sizes, and kept only until the atlas is built.
  for (int weight = 0; weight < 2; ++weight)
    if (!files_[weight].empty()) data_[weight] = ReadFile(files_[weight]);
  ImFontConfig config = Config();
  for (float size : kSizes)
    for (int weight = 0; weight < 2; ++weight) {
      std::vector<char>& file = data_[weight];
      if (file.empty()) continue;
      if (ImFont* f = io.Fonts->AddFontFromMemoryTTF(file.data(), static_cast<int>(file.size()), size, &config, kRanges))
        fonts_.push_back({size, weight == 1, f});
    }
  if (fonts_.empty()) {
    if (warning) *warning = "the UI font " + files_[0].string() + " could not be read";
    fonts_.push_back({13.0f, false, io.Fonts->AddFontDefault()});
    return;
  }
  for (float size : kLargeSizes)
    for (int weight = 0; weight < 2; ++weight)
      if (!data_[weight].empty()) fonts_.push_back({size, weight == 1, nullptr});
}

FontSet::~FontSet() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (largeTexture_) glDeleteTextures(1, &largeTexture_);
}

void FontSet::Upload() {
  UploadAtlas(*ImGui::GetIO().Fonts, texture_);
  for (std::vector<char>& file : data_) std::vector<char>().swap(file);
}

void FontSet::BuildLarge() const {
  largeTried_ = true;
  large_ = std::make_unique<ImFontAtlas>();
  std::vector<char> data[2];
  for (int weight = 0; weight < 2; ++weight)
    if (!files_[weight].empty()) data[weight] = ReadFile(files_[weight]);
  ImFontConfig config = Config();
  for (Entry& e : fonts_) {
    if (e.font) continue;
    std::vector<char>& file = data[e.bold ? 1 : 0];
    if (!file.empty())
      e.font = large_->AddFontFromMemoryTTF(file.data(), static_cast<int>(file.size()), e.size, &config, kRanges);
  }
  UploadAtlas(*large_, largeTexture_);
}

ImFont* FontSet::Pick(float pixels, bool bold) const {
  for (int pass = 0; pass < 2; ++pass) {
    const Entry* best = nullptr;
    for (const Entry& e : fonts_) {
      if (!e.font && largeTried_) continue;
      if (e.bold != bold && std::any_of(fonts_.begin(), fonts_.end(), [&](const Entry& o) { return o.bold == bold; }))
        continue;
      bool fits = e.size >= pixels;
      bool bestFits = best && best->size >= pixels;
      // The smallest size that is large enough, else the largest there is.
      if (!best || (fits && (!bestFits || e.size < best->size)) || (!fits && !bestFits && e.size > best->size)) best = &e;
    }
    if (!best) return ImGui::GetFont();
    if (best->font) return best->font;
    BuildLarge();
  }
  return ImGui::GetFont();
}

}  // namespace pl::render
