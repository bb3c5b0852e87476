/*
 * Keeps leaderboards in a map in memory and mirrors them to a JSON file. Construction loads the
 * map; a score accepted from a signed-in player updates its board and rewrites the file. Outcomes
 * leave through Finish, which hands the callback to the dispatcher, so with an empty dispatcher it
 * runs before the calling method returns. The two Show methods only record which screen is wanted,
 * for a window to pick up.
 */
#include "platform/services/LocalGameServices.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pl::services {

using nlohmann::json;

// The score order has to be set before Load runs, since parsing ranks the stored submissions with
// it.
LocalGameServices::LocalGameServices(const std::filesystem::path& dataDir, Dispatcher dispatcher,
                                     ScoreOrder order)
    : file_(dataDir, "scores.json"), dispatcher_(std::move(dispatcher)), order_(order) {
  Load();
}

void LocalGameServices::Authenticate(Callback done) {
  authenticated_ = signInSucceeds_;
  if (authenticated_) {
    Log::Info("Game services: local player signed in");
  } else {
    Log::Warning("Game services: sign-in failed");
  }
  Finish(std::move(done), authenticated_);
}

void LocalGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId,
                                    Callback done) {
  if (!authenticated_) {
    Log::Warning("Game services: score for " + leaderboardId + " refused, player not signed in");
    Finish(std::move(done), false);
    return;
  }
  if (leaderboardId.empty()) {
    Log::Warning("Game services: score refused, the leaderboard id is empty");
    Finish(std::move(done), false);
    return;
  }
  auto [it, isNew] = boards_.try_emplace(leaderboardId);
  Board& board = it->second;
  // A new board starts with best at 0, so its first score is taken without comparing. With lower
  // scores ranking higher, a first 5300 would otherwise lose to that 0.
  if (isNew || Better(score, board.best)) board.best = score;
  board.submissions.push_back(score);
  Save();
  // The board holds the score for this run even when the file could not be written.
  Finish(std::move(done), true);
}

void LocalGameServices::ShowAchievementsUI() {
  if (!authenticated_) {
    Log::Info("Game services: achievements screen needs a signed-in player");
    return;
  }
  screen_ = Screen::Achievements;
}

void LocalGameServices::ShowLeaderboardUI() {
  if (!authenticated_) {
    Log::Info("Game services: leaderboard screen needs a signed-in player");
    return;
  }
  screen_ = Screen::Leaderboards;
}

std::optional<std::int64_t> LocalGameServices::Best(const std::string& leaderboardId) const {
  auto it = boards_.find(leaderboardId);
  if (it == boards_.end()) return std::nullopt;
  return it->second.best;
}

// Strict in both orders, so a tie does not count as better.
bool LocalGameServices::Better(std::int64_t score, std::int64_t than) const {
  return order_ == ScoreOrder::LowerIsBetter ? score < than : score > than;
}

void LocalGameServices::Finish(Callback done, bool success) const {
  if (!done) return;
  Dispatch(dispatcher_, [done = std::move(done), success] { done(success); });
}

// The map is replaced only after the whole document has parsed. A rejected file is moved aside
// first, so the next Save does not write over it.
void LocalGameServices::Load() {
  std::optional<json> document = file_.Load();
  if (!document) return;
  std::optional<std::map<std::string, Board>> boards = ParseBoards(*document);
  if (!boards) {
    file_.SetAside("not a scores document");
    return;
  }
  boards_ = std::move(*boards);
}

// All or nothing: one malformed board rejects the document, instead of loading the rest and losing
// that board at the next Save.
std::optional<std::map<std::string, LocalGameServices::Board>> LocalGameServices::ParseBoards(
    const json& document) const {
  if (!document.is_object() || !document.contains("leaderboards")) return std::nullopt;
  const json& list = document.at("leaderboards");
  if (!list.is_object()) return std::nullopt;

  std::map<std::string, Board> boards;
  for (const auto& [id, entry] : list.items()) {
    if (!entry.is_object() || !entry.contains("submissions")) return std::nullopt;
    const json& submissions = entry.at("submissions");
    // An empty list is refused because the best score is seeded from the first submission.
    if (!submissions.is_array() || submissions.empty()) return std::nullopt;
    Board board;
    for (const json& score : submissions) {
      if (!score.is_number_integer()) return std::nullopt;
      board.submissions.push_back(score.get<std::int64_t>());
    }
    // Ranked again from the submissions, so a changed score order cannot keep a stale best.
    board.best = board.submissions.front();
    // Submissions 5300, 4900, 5100 give 4900 when lower is better and 5300 when higher is.
    for (std::int64_t score : board.submissions) {
      if (Better(score, board.best)) board.best = score;
    }
    boards.emplace(id, std::move(board));
  }
  return boards;
}

void LocalGameServices::Save() {
  // Created as an object so that having no boards is written as {} and not null, which ParseBoards
  // would refuse. The stored "best" is not read back.
  json list = json::object();
  for (const auto& [id, board] : boards_) {
    list[id] = {{"best", board.best}, {"submissions", board.submissions}};
  }
  file_.Save(json{{"leaderboards", std::move(list)}});
}

}  // namespace pl::services
