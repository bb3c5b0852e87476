#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class RaceCheckpoint;
class Leaderboard;
class Text;

// Runs a circuit race on the object "RaceManager": counts the player's checkpoints and laps,
// keeps the opponent's lap, runs the lap and race clocks, decides the position every frame,
// and after the last lap pays the race, keeps the records and shows the end panel.
class RaceManager : public Behaviour {
  PL_BEHAVIOUR(RaceManager)
 public:
  static constexpr const char* kObjectName = "RaceManager";
  static void Bind(Registry& r);

  // Design time: the circuit and the driving screen.
  std::vector<Ref<RaceCheckpoint>> checkPoints;  // N, the checkpoints per lap
  int maxLaps = 3;
  Ref<Text> positionText, lapsText, lapTimeText, bestLapText, raceTimeText;
  Ref<GameObject> endRaceCamera;
  Ref<GameObject> chaseCameraObject;  // also the player's place in the position test
  Ref<GameObject> aiCar;

  // Design time: the end panel.
  Ref<GameObject> endRacePanel, bestLapRecordIcon, bestTimeRecordIcon;
  Ref<Text> bestLapEndText, raceTimeEndText;
  Ref<Leaderboard> lb;
  Ref<Text> positionMoney, bestLapMoney, bestRaceMoney, totalMoney;
  Ref<GameObject> doubleRewards;

  // Run time.
  int money = 0;  // this race's reward, set by the results
  bool isCount = false;  // the clocks run
  float timer = 0.0f;  // lap clock, seconds
  float bestLap = 1e10f;  // seconds
  float allTime = 0.0f;  // race clock, seconds
  int hitCheckPoints = 0;  // distinct checkpoints counted in the current lap
  int position = 2;  // 1 or 2
  int lap = 0;  // the player's completed laps
  int aiCheckpoint = 0;  // id of the checkpoint the opponent entered last
  int aiLap = 0;
  int currentCheckpoint = 0;  // id of the checkpoint the player was counted at last
  // The player's lap closed last: its own time, and the race clock when it closed (seconds).
  float lastLapTime = 0.0f, lastLapClosedAt = 0.0f;

  void Start() override;
  void Update() override;

  // The player was counted at checkpoint `hit`.
  void HitCheckPoint(int hit);
  // The opponent entered checkpoint `id`: its lap counts when it comes to the line (0)
  // straight from the last checkpoint.
  void AIHit(int id);

  // The results sequence: offers the doubled reward, mutes, waits `time` seconds of game
  // time, then pays, keeps the records and shows the end panel.
  Coroutine ExecuteAfterTime(float time);
  void ShowRewardedVideo();
  // The rewarded video's callback: every completed video pays the race reward once more; one
  // that completes before the results are in pays when they are.
  void CompleteVideo(bool completed);
  // "raceagain" loads the running scene again; any other name is loaded. Both through the
  // loading scene.
  void LoadScene(std::string map);
  // On raises the graphics quality by one level, off lowers it.
  void ToggleGraphics(bool on);

  bool resultsShown() const { return resultsDone_; }
  // Bound read-outs for scripts: the completed laps, and the two times of the last one.
  int GetLaps() { return lap; }
  float GetLastLapTime() { return lastLapTime; }
  float GetLastLapClosedAt() { return lastLapClosedAt; }

 private:
  void ShowTime();
  void ShowBestLap();
  void ShowLap();
  void ShowPosition();
  void PayRewardAgain();

  bool resultsDone_ = false;
  bool rewardPending_ = false;
};

}  // namespace pl
