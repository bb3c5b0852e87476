/*
 * Sends a race time to the game services and opens their leaderboard screen once the report has
 * ended.
 */
#include "shell/leaderboards/Leaderboard.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/GameServices.h"

namespace pl {

void Leaderboard::PostScore(std::string id) {
  auto* services = engine().Service<services::GameServices>();
  if (!services) {
    Log::Warning("No game services: the race time is not posted to " + id);
    return;
  }
  // The report may end after this object is gone, so the callback holds a Ref and skips the screen
  // when it is empty.
  Ref<Leaderboard> self(this);
  services->ReportScore(time, id, [self, id](bool /*success*/) {
    if (Leaderboard* board = self.get()) board->ShowLeaderboard(id);
  });
}

void Leaderboard::ShowLeaderboard(std::string /*id*/) {
  auto* services = engine().Service<services::GameServices>();
  if (services && services->IsAuthenticated()) services->ShowLeaderboardUI();
}

}  // namespace pl
