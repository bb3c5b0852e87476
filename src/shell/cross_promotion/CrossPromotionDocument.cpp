#include "shell/cross_promotion/CrossPromotionDocument.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Random.h"

namespace pl {
namespace {

// A JSON string as it is, a number as its JSON text; anything else reads as empty.
std::string TextOf(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // An id written as 7 or as "7" thus gives the same text, which Select compares with its own id.
  if (it->is_number()) return it->dump();
  return {};
}

PromotedGame GameOf(const nlohmann::json& entry) {
  // The order must follow PromotedGame's fields; all are strings, so a swapped pair would still
  // compile.
  return {TextOf(entry, "name"),     TextOf(entry, "image"),    TextOf(entry, "playStoreID"),
          TextOf(entry, "appStoreID"), TextOf(entry, "hexColor"), TextOf(entry, "price"),
          TextOf(entry, "id")};
}

// Whether the brackets outside strings nest deeper than `limit`: a linear scan that keeps no
// state but the depth, so a hostile document costs no memory before it is refused.
bool NestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::optional<CrossPromotionDocument> CrossPromotionDocument::Parse(std::string_view text) {
  if (text.size() > kMaxBytes || NestsDeeperThan(text, kMaxDepth)) return std::nullopt;
  auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  CrossPromotionDocument doc;
  for (const auto& [key, value] : json.items()) {
    if (value.is_object())
      doc.members_.emplace(key, GameOf(value));
    else
      doc.members_.emplace(key, std::nullopt);
  }
  return doc;
}

std::optional<PromotedGame> CrossPromotionDocument::Member(const std::string& key) const {
  auto it = members_.find(key);
  return it == members_.end() ? std::nullopt : it->second;
}

CrossPromotionDocument::Outcome CrossPromotionDocument::Select(int percentage, int gameID, Random& random,
                                                               PromotedGame& record) const {
  const std::string ownId = std::to_string(gameID);
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    std::string key;
    // The upper bound is exclusive: with 4 members, "newGame" and three others, Range(0, 3) yields
    // game0 to game2.
    if (random.Range(0, 100) < percentage)
      key = "newGame";
    else
      key = "game" + std::to_string(random.Range(0, memberCount() - 1));
    auto game = Member(key);
    // A missing entry ends the selection; only this game's own entry leads to another draw.
    if (!game) return Outcome::MissingKey;
    record = std::move(*game);
    if (record.id != ownId) return Outcome::Chosen;
  }
  return Outcome::OnlyThisGame;
}

}  // namespace pl
