#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Dispatcher.h"
#include "platform/services/GameServices.h"
#include "platform/services/JsonFile.h"

namespace pl::services {

// Game services on this machine: sign-in always answers with the configured outcome, and
// scores are kept in "scores.json" in the data folder.
class LocalGameServices : public GameServices {
 public:
  enum class ScoreOrder { LowerIsBetter, HigherIsBetter };
  enum class Screen { None, Achievements, Leaderboards };

  struct Board {
    std::int64_t best = 0;
    std::vector<std::int64_t> submissions;  // in the order they were reported
  };

  // Race times are the game's only scores, so a lower score ranks higher unless told otherwise.
  explicit LocalGameServices(const std::filesystem::path& dataDir, Dispatcher dispatcher = {},
                             ScoreOrder order = ScoreOrder::LowerIsBetter);

  // Nothing to connect to: the scores are loaded at construction.
  void Activate() override {}
  void Authenticate(Callback done) override;
  bool IsAuthenticated() const override { return authenticated_; }
  void ReportScore(std::int64_t score, const std::string& leaderboardId, Callback done) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;

  // Outcome of the next sign-ins; true by default. A failure also signs the player out.
  void SetSignInSucceeds(bool succeeds) { signInSucceeds_ = succeeds; }

  // The screen a window should draw over the game, until CloseScreen.
  Screen ActiveScreen() const { return screen_; }
  void CloseScreen() { screen_ = Screen::None; }

  const std::map<std::string, Board>& Boards() const { return boards_; }
  std::optional<std::int64_t> Best(const std::string& leaderboardId) const;

 private:
  void Load();
  std::optional<std::map<std::string, Board>> ParseBoards(const nlohmann::json& document) const;
  void Save();
  bool Better(std::int64_t score, std::int64_t than) const;
  void Finish(Callback done, bool success) const;

  JsonFile file_;
  Dispatcher dispatcher_;
  ScoreOrder order_;
  bool authenticated_ = false;
  bool signInSucceeds_ = true;
  Screen screen_ = Screen::None;
  std::map<std::string, Board> boards_;
};

}  // namespace pl::services
