#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pl::services {

// The online game service: sign-in of the local player, leaderboards and achievements.
// Called on the main thread; callbacks run once, through the service's dispatcher.
class GameServices {
 public:
  using Callback = std::function<void(bool success)>;

  GameServices() = default;
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;
  virtual ~GameServices() = default;

  // Start-up of the service (connection to its servers); called once before the first sign-in.
  virtual void Activate() = 0;

  // Signs the local player in; `done` gets the outcome.
  virtual void Authenticate(Callback done) = 0;
  virtual bool IsAuthenticated() const = 0;

  // Posts `score` to the leaderboard `leaderboardId`; fails while signed out.
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId,
                           Callback done) = 0;

  // Put the service's own screen over the game; nothing happens while signed out.
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;
};

}  // namespace pl::services
