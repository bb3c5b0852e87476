#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace pl::render {

// The UI's fonts (regular and bold) at a few sizes in Dear ImGui's atlas; text is drawn with
// the nearest size at or above the one asked for, so it stays sharp. The largest size has an
// atlas of its own, made when text first asks for it.
class FontSet {
 public:
  // Call once the ImGui context exists and before its first frame. Without the font files it
  // keeps ImGui's built-in font and says so in *warning.
  void Load(const std::string& directory, std::string* warning);
  // Needs the GL context current: it may make the large size's atlas. A font of that atlas
  // draws with its own texture (its ContainerAtlas's).
  ImFont* Pick(float pixels, bool bold) const;
  // Builds the atlas and gives it to the GL as one channel (the UI's program reads it as white
  // with that alpha), then frees the atlas's pixels on the CPU. Needs the GL context current;
  // the texture goes with this object.
  void Upload();

  FontSet() = default;
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
  ~FontSet();

  // Where the game's font files are looked for first: PITLANE_FONT_DIR, then Debian's DejaVu.
  static std::string DefaultDirectory();

 private:
  struct Entry {
    float size;
    bool bold;
    ImFont* font;  // null for a large size not made yet
  };
  void BuildLarge() const;

  mutable std::vector<Entry> fonts_;
  std::filesystem::path files_[2];  // regular and bold
  std::vector<char> data_[2];       // their bytes, until Upload
  unsigned int texture_ = 0;
  mutable std::unique_ptr<ImFontAtlas> large_;
  mutable unsigned int largeTexture_ = 0;
  mutable bool largeTried_ = false;
};

}  // namespace pl::render
