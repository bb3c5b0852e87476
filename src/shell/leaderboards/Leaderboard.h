#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Registry.h"

namespace pl {

// Posts a finished race's time to a leaderboard; the race managers fill in `time`.
class Leaderboard : public Behaviour {
  PL_BEHAVIOUR(Leaderboard)
 public:
  // The score to post: the race time in milliseconds.
  std::int64_t time = 0;

  static void Bind(Registry& r) {
    r.Bind("PostScore", &Leaderboard::PostScore);
    r.Bind("ShowLeaderboard", &Leaderboard::ShowLeaderboard);
  }

  // Reports `time` to the board `id` (a GameServiceIds leaderboard); then ShowLeaderboard(id)
  // whatever the outcome.
  void PostScore(std::string id);
  // Opens the service's leaderboard screen while the player is signed in.
  void ShowLeaderboard(std::string id);
};

}  // namespace pl
