#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pl {

class Leaderboard;
class TimeAttackGhost;
class Text;

// Runs a time attack on the object "RaceManager": the clock starts at checkpoint 0 and the run
// ends at the last checkpoint reached in order; then it pays, keeps the best time and shows the
// end panel.
class TimeAttackRaceManager : public Behaviour {
  PL_BEHAVIOUR(TimeAttackRaceManager)
 public:
  static constexpr const char* kObjectName = "RaceManager";
  static void Bind(Registry& r);

  // Design time.
  Ref<Text> raceTimeText, yourBestTime, raceTimeEndText;
  Ref<GameObject> raceEndPanel;
  std::vector<Ref<GameObject>> checkPoints;  // only the count N is used
  Ref<Leaderboard> lb;
  Ref<Text> timeMoney, totalMoney;
  Ref<GameObject> doubleRewards;
  Ref<TimeAttackGhost> ghost;  // told when the run ends; optional

  // Run time.
  int money = 0;
  float timer = 0.0f;  // seconds
  int currentCheckpoint = 0;
  int lastCheckpoint = -1;
  bool isCount = false;
  float bestTime = 0.0f;  // stored best at scene start, seconds; 0 when none

  void Start() override;
  void Update() override;

  // The player entered checkpoint `id`; false when it is out of order and was ignored.
  bool HitCheckPoint(int id);
  void ShowRewardedVideo();
  // A completed video pays the run's reward once more; every further one pays it again.
  void CompleteVideo(bool completed);
  void LoadScene(std::string map);
  void ToggleGraphics(bool on);

  bool finished() const { return finished_; }

 private:
  void Finish();
  void ShowTime();

  bool finished_ = false;
};

}  // namespace pl
