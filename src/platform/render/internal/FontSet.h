#pragma once

#include <string>
#include <vector>

struct ImFont;

namespace pl::render {

// The UI's fonts (regular and bold) at a few sizes in Dear ImGui's atlas; text is drawn with
// the nearest size at or above the one asked for, so it stays sharp.
class FontSet {
 public:
  // Call once the ImGui context exists and before its first frame. Without the font files it
  // keeps ImGui's built-in font and says so in *warning.
  void Load(const std::string& directory, std::string* warning);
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
    ImFont* font;
  };
  std::vector<Entry> fonts_;
  std::vector<char> files_[2];  // regular and bold, until Upload
  unsigned int texture_ = 0;
};

}  // namespace pl::render
