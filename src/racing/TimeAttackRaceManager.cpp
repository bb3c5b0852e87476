#include "racing/TimeAttackRaceManager.h"

#include <cstdint>

#include "ads/AdsManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "racing/TimeAttackGhost.h"
#include "racing/RaceClock.h"
#include "racing/RaceEndActions.h"
#include "racing/RaceRewards.h"
#include "shell/leaderboards/Leaderboard.h"

namespace pl {
void TimeAttackRaceManager::Bind(Registry& r) {
  r.Bind("HitCheckPoint", &TimeAttackRaceManager::HitCheckPoint);
  r.Bind("ShowRewardedVideo", &TimeAttackRaceManager::ShowRewardedVideo);
  r.Bind("CompleteVideo", &TimeAttackRaceManager::CompleteVideo);
  r.Bind("LoadScene", &TimeAttackRaceManager::LoadScene);
  r.Bind("ToggleGraphics", &TimeAttackRaceManager::ToggleGraphics);
}

void TimeAttackRaceManager::Start() {
  AdsManager::Instance()->DestroyBannerTop();
  bestTime = Prefs().GetFloat(keys::kMountainBestTimeAttack);
  if (bestTime != 0.0f) SetText(yourBestTime, "Your Best: " + RaceClock::Text(bestTime));
}

void TimeAttackRaceManager::Update() {
  if (!isCount) return;
  timer += engine().time().deltaTime();
  ShowTime();
}

void TimeAttackRaceManager::ShowTime() { SetText(raceTimeText, "Race Time: " + RaceClock::Text(timer)); }

bool TimeAttackRaceManager::HitCheckPoint(int id) {
  bool accepted = false;
  if (id == 0) {
    // The start leaves currentCheckpoint at its initial 0, so id 1 is the next one accepted.
    isCount = true;
    accepted = true;
  } else if (id == currentCheckpoint + 1) {
    lastCheckpoint = currentCheckpoint;
    currentCheckpoint = id;
    accepted = true;
  }
  int n = static_cast<int>(checkPoints.size());
  // With N = 4, ids 1, 2, 3 move (lastCheckpoint, currentCheckpoint) through (0, 1), (1, 2), (2,
  // 3), and the last pair finishes the run. Going from 1 straight to 3 fails the +1 test and
  // changes nothing.
  if (!finished_ && currentCheckpoint == n - 1 && lastCheckpoint == n - 2) Finish();
  return accepted;
}

void TimeAttackRaceManager::Finish() {
  finished_ = true;
  AudioSystem::PlayInterface("finish");
  if (AdsManager::Instance()->CanShowRewardAd()) SetShown(doubleRewards, true);
  // The world falls silent; the finish sting, played at the listener, rings out whole.
  if (AudioSystem* audio = AudioSystem::Of(engine())) audio->MuteWorld(this, true);
  isCount = false;
  const bool best = timer < bestTime || bestTime == 0.0f;
  if (best) Prefs().SetFloat(keys::kMountainBestTimeAttack, timer);
  if (TimeAttackGhost* recorder = ghost.get()) recorder->RunFinished(timer, best);
  int reward = RaceRewards::TimeAttack(timer);
  money += reward;
  SetText(timeMoney, std::to_string(reward));
  SetText(totalMoney, std::to_string(reward));
  SetText(raceTimeEndText, RaceClock::Text(timer));
  if (Leaderboard* board = lb.get()) board->time = static_cast<std::int64_t>(timer * 1000.0f);
  RaceRewards::AddToStoredMoney(money);
  SetShown(raceEndPanel, true);
}

void TimeAttackRaceManager::ShowRewardedVideo() {
  // The callback may come after this object is gone, so it holds a Ref and checks it instead of
  // capturing this.
  Ref<TimeAttackRaceManager> self(this);
  AdsManager::Instance()->ShowRewarded([self](bool completed) {
    if (TimeAttackRaceManager* manager = self.get()) manager->CompleteVideo(completed);
  });
}

void TimeAttackRaceManager::CompleteVideo(bool completed) {
  // The button shows only at the finish, so a reward before it has nothing to double.
  // Each completed video pays the reward again; the button stays for the next one.
  if (!completed || !finished_) return;
  RaceRewards::AddToStoredMoney(money);
  SetText(timeMoney, std::to_string(money * 2));
  SetText(totalMoney, std::to_string(money * 2));
}

void TimeAttackRaceManager::LoadScene(std::string map) { RaceEndActions::LoadScene(std::move(map)); }

void TimeAttackRaceManager::ToggleGraphics(bool on) { RaceEndActions::ToggleGraphics(on); }

}  // namespace pl
