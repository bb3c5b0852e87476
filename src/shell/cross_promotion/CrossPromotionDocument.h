#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/cross_promotion/PromotedGame.h"

namespace pl {

class Random;

// The promotion document: "newGame" (featured) and "game0", "game1", ... (the others).
class CrossPromotionDocument {
 public:
  // How many draws Select makes before it gives up on a document that only offers this game.
  static constexpr int kMaxDraws = 100;
  // A document is a few games: anything longer or nested deeper is refused unread.
  static constexpr std::size_t kMaxBytes = 256 * 1024;
  static constexpr int kMaxDepth = 16;

  enum class Outcome { Chosen, MissingKey, OnlyThisGame };

  // None when the text is not a JSON object, is over kMaxBytes or nests over kMaxDepth. Safe on
  // any thread.
  static std::optional<CrossPromotionDocument> Parse(std::string_view text);

  int memberCount() const { return static_cast<int>(members_.size()); }
  // None when there is no such member or it is not an object.
  std::optional<PromotedGame> Member(const std::string& key) const;

  // Draws "newGame" with `percentage` % chance, otherwise one of "game0".."game(C-2)" for C
  // members, and draws again while the entry's id is `gameID`. Every draw overwrites `record`.
  Outcome Select(int percentage, int gameID, Random& random, PromotedGame& record) const;

 private:
  std::map<std::string, std::optional<PromotedGame>> members_;
};

}  // namespace pl
