#include "racing/RaceManager.h"

#include <cstdint>

#include "ads/AdsManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "racing/RaceCheckpoint.h"
#include "racing/RaceClock.h"
#include "racing/RaceEndActions.h"
#include "racing/RaceRewards.h"
#include "shell/leaderboards/Leaderboard.h"

namespace pl {
namespace {

// A circuit record: beaten when the float time is below the stored whole seconds; stored as
// the time taken to the nearest whole second.
bool KeepRecord(const char* key, float seconds, const Ref<GameObject>& icon) {
  SettingsStore& store = Prefs();
  // The comparison is strict: against a stored 75, a time of 75.0 changes nothing, while 74.2 is
  // kept as 74.
  if (!(seconds < static_cast<float>(store.GetInt(key)))) return false;
  SetShown(icon, true);
  store.SetInt(key, RoundToInt(seconds));
  return true;
}

}  // namespace

void RaceManager::Bind(Registry& r) {
  r.Bind("HitCheckPoint", &RaceManager::HitCheckPoint);
  r.Bind("AIHit", &RaceManager::AIHit);
  r.Bind("ShowRewardedVideo", &RaceManager::ShowRewardedVideo);
  r.Bind("CompleteVideo", &RaceManager::CompleteVideo);
  r.Bind("LoadScene", &RaceManager::LoadScene);
  r.Bind("ToggleGraphics", &RaceManager::ToggleGraphics);
  r.Bind("GetLaps", &RaceManager::GetLaps);
  r.Bind("GetLastLapTime", &RaceManager::GetLastLapTime);
  r.Bind("GetLastLapClosedAt", &RaceManager::GetLastLapClosedAt);
}

void RaceManager::Start() {
  AdsManager::Instance()->DestroyBannerTop();
}

void RaceManager::Update() {
  // The clock runs from the first crossing of the line until the finish; the place is worked out
  // regardless.
  if (isCount) {
    float dt = engine().time().deltaTime();
    timer += dt;
    allTime += dt;
    ShowTime();
  }
  ShowPosition();
}

void RaceManager::HitCheckPoint(int hit) {
  currentCheckpoint = hit;
  ++hitCheckPoints;
  if (hit == 0) {
    isCount = true;
    if (lap != 0) {
      lastLapTime = timer;
      lastLapClosedAt = allTime;
    }
    if (lap != 0 && timer < bestLap) {
      bestLap = timer;
      ShowBestLap();
    }
    timer = 0.0f;
    ShowLap();
    if (lap == maxLaps) {
      AudioSystem::PlayInterface("finish");
      isCount = false;
      SetShown(chaseCameraObject, false);
      SetShown(endRaceCamera, true);
      StartCoroutine(ExecuteAfterTime(1.0f));
    }
  }
  if (hitCheckPoints == static_cast<int>(checkPoints.size())) {
    hitCheckPoints = 0;
    ++lap;
    if (lap < maxLaps) AudioSystem::PlayInterface("lap_chime");
    for (const Ref<RaceCheckpoint>& cp : checkPoints)
      if (RaceCheckpoint* c = cp.get()) c->SetHitFalse();
  }
}

void RaceManager::AIHit(int id) {
  // The opponent's lap closes at the line when it comes from the circuit's last checkpoint.
  int last = checkPoints.empty() ? 5 : static_cast<int>(checkPoints.size()) - 1;
  if (id == 0 && aiCheckpoint == last) ++aiLap;
  aiCheckpoint = id;
}

void RaceManager::ShowTime() {
  if (Text* t = lapTimeText.get()) RaceClock::Write(t->text, "Lap Time: ", timer);
  if (Text* t = raceTimeText.get()) RaceClock::Write(t->text, "Race Time: ", allTime);
}

void RaceManager::ShowBestLap() { SetText(bestLapText, "Best Time: " + RaceClock::Text(bestLap)); }

void RaceManager::ShowLap() {
  SetText(lapsText, "Laps: " + std::to_string(lap) + " / " + std::to_string(maxLaps));
}

void RaceManager::ShowPosition() {
  bool first;
  if (aiLap != lap) {
    first = aiLap < lap;
  } else if (aiCheckpoint != currentCheckpoint) {
    first = aiCheckpoint < currentCheckpoint;
  } else {
    first = true;
    RaceCheckpoint* c = currentCheckpoint >= 0 && currentCheckpoint < static_cast<int>(checkPoints.size())
                              ? checkPoints[currentCheckpoint].get()
                              : nullptr;
    GameObject* ai = aiCar.get();
    GameObject* player = chaseCameraObject.get();
    if (c && ai && player) {
      Vec3 at = c->transform()->position();
      float dA = glm::distance(at, ai->transform()->position());
      float dP = glm::distance(at, player->transform()->position());
      first = !(dA > dP);
    }
  }
  position = first ? 1 : 2;
  SetText(positionText, first ? "Position: 1 / 2" : "Position: 2 / 2");
}

Coroutine RaceManager::ExecuteAfterTime(float time) {
  if (AdsManager::Instance()->CanShowRewardAd()) SetShown(doubleRewards, true);
  // The world falls silent; the finish sting, played at the listener, rings out whole.
  if (AudioSystem* audio = AudioSystem::Of(engine())) audio->MuteWorld(this, true);
  co_await WaitForSeconds{time};

  SetText(bestLapEndText, RaceClock::Text(bestLap));
  int lapReward = RaceRewards::BestLap(bestLap);
  money += lapReward;
  SetText(bestLapMoney, std::to_string(lapReward));

  SetText(raceTimeEndText, RaceClock::Text(allTime));
  int timeReward = RaceRewards::RaceTime(allTime);
  money += timeReward;
  SetText(bestRaceMoney, std::to_string(timeReward));

  KeepRecord(keys::kWinterBestLap, bestLap, bestLapRecordIcon);
  KeepRecord(keys::kWinterBestTime, allTime, bestTimeRecordIcon);

  int placeReward = RaceRewards::Position(position);
  money += placeReward;
  SetText(positionMoney, std::to_string(placeReward));

  SetText(totalMoney, std::to_string(money));
  RaceRewards::AddToStoredMoney(money);
  if (Leaderboard* board = lb.get()) board->time = static_cast<std::int64_t>(allTime * 1000.0f);
  SetShown(endRacePanel, true);
  resultsDone_ = true;
  if (rewardPending_) PayRewardAgain();
}

void RaceManager::ShowRewardedVideo() {
  // The callback keeps a reference and not a bare pointer, because the manager may be gone by the
  // time the video ends.
  Ref<RaceManager> self(this);
  AdsManager::Instance()->ShowRewarded([self](bool completed) {
    if (RaceManager* manager = self.get()) manager->CompleteVideo(completed);
  });
}

void RaceManager::CompleteVideo(bool completed) {
  if (!completed) return;
  // A video finished during the one-second wait pays once the reward is known.
  if (!resultsDone_) {
    rewardPending_ = true;
    return;
  }
  PayRewardAgain();
}

void RaceManager::PayRewardAgain() {
  rewardPending_ = false;
  RaceRewards::AddToStoredMoney(money);
  SetText(totalMoney, std::to_string(money * 2));
}

void RaceManager::LoadScene(std::string map) { RaceEndActions::LoadScene(std::move(map)); }

void RaceManager::ToggleGraphics(bool on) { RaceEndActions::ToggleGraphics(on); }

}  // namespace pl
