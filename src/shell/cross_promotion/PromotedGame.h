#pragma once

#include <string>

namespace pl {

// One promoted game, every value the text read from the promotion document.
struct PromotedGame {
  std::string name;           // "name"
  std::string image_url;      // "image"
  std::string play_store_ID;  // "playStoreID"
  std::string app_store_ID;   // "appStoreID"
  std::string hexColor;       // "hexColor", RRGGBB
  std::string price;          // "price"
  std::string id;             // "id"

  friend bool operator==(const PromotedGame&, const PromotedGame&) = default;
};

}  // namespace pl
