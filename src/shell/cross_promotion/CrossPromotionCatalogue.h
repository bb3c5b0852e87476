#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pl {

// The cross-promotion settings asset (data/cross-promotion.json).
struct CrossPromotionCatalogue {
  std::string jsonRawURL;  // address of the promotion document
  int percentage = 50;     // chance in percent of featuring "newGame"
  int gameID = 0;          // this game's id in the document; its entry is never shown

  // A missing or unreadable file, or a field of the wrong type, keeps the initial value and logs why.
  static CrossPromotionCatalogue Load(const std::filesystem::path& file);
  static CrossPromotionCatalogue FromJson(std::string_view text);
};

}  // namespace pl
