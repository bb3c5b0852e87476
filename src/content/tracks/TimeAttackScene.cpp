#include "content/tracks/TimeAttackScene.h"

#include "content/common/UiKit.h"
#include "content/tracks/PlateFit.h"
#include "content/tracks/RaceHud.h"
#include "content/tracks/TrackLayout.h"
#include "content/tracks/TrackScenery.h"
#include "content/tracks/TrackSound.h"
#include "content/tracks/TrackUi.h"
#include "content/tracks/Tracks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/ChaseCamera.h"
#include "racing/RaceClock.h"
#include "racing/TimeAttackCheckpoint.h"
#include "racing/TimeAttackGhost.h"
#include "racing/TimeAttackRaceManager.h"
#include "content/tracks/DrivingCars.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"
#include "shell/leaderboards/GameServiceIds.h"
#include "shell/leaderboards/Leaderboard.h"

namespace pl {

void TimeAttackScene::Build(Engine& e, const TrackLayout& t) {
  TrackScenery::Build(e, t);
  TrackSound::Build(e, t);
  std::vector<GameObject*> gates = TrackScenery::Checkpoints(e, t);
  // The route for the computer driver that scripted and demo runs hand the player's car to.
  TrackScenery::Waypoints(e, t);
  ChaseCamera::Create(e);
  SpawnSinglePlayer* spawner = AddSinglePlayerSpawner(e, t.grid[0].position, t.grid[0].heading);

  GameObject* managerObject = e.CreateObject(TimeAttackRaceManager::kObjectName);
  auto* rm = managerObject->AddComponent<TimeAttackRaceManager>();
  for (int id = 0; id < static_cast<int>(gates.size()); ++id) {
    gates[id]->AddComponent<TimeAttackCheckpoint>()->id = id;
    rm->checkPoints.emplace_back(gates[id]);
  }
  auto* ghost = managerObject->AddComponent<TimeAttackGhost>();
  ghost->manager = rm;
  GameObject* ghostCar = DrivingCars::GhostModel(e, Prefs().GetInt(keys::kSelectedCarId), "GhostCar");
  // A stored id the catalogue lacks drives car 0, as the spawner does.
  if (!ghostCar) ghostCar = DrivingCars::GhostModel(e, 0, "GhostCar");
  ghost->ghostCar = ghostCar;
  rm->ghost = ghost;

  Transform* h = UiKit::AddCanvas(e, "RaceCanvas")->transform();
  // Under the pause button, clear of the start gantry's beam.
  Transform* clocks = TrackUi::Plate(e, "ClockPlate", h, UiKit::kTopRight, {-140, -144}, {240, 84})->transform();
  rm->raceTimeText = UiKit::AddLabel(e, "RaceTimeText", clocks, UiKit::kTop, {0, -26}, {230, 34}, "Race Time: " + RaceClock::Text(0.0f), 20);
  rm->raceTimeText->bold = true;
  rm->yourBestTime = UiKit::AddLabel(e, "YourBestText", clocks, UiKit::kTop, {0, -60}, {230, 30}, "", 18);
  auto* fit = clocks->gameObject()->AddComponent<PlateFit>();
  fit->lastRow = rm->yourBestTime;
  fit->rowHeight = 32.0f;
  TrackUi::DrivingControls(e, h);
  RaceHud::Build(e, h, spawner, t);

  GameObject* panel = nullptr;
  Transform* p = TrackUi::EndPanel(e, "RaceEndPanel", {760, 540}, "TIME ATTACK", &panel);
  rm->raceTimeEndText = TrackUi::EndRow(e, p, -120, "TIME", "RaceTimeEndText");
  rm->timeMoney = TrackUi::EndRow(e, p, -176, "Time reward", "TimeMoney", true);
  rm->totalMoney = TrackUi::EndRow(e, p, -232, "TOTAL", "TotalMoney", true);
  TrackUi::EndControls controls =
      TrackUi::EndButtons(e, p, managerObject, GameServiceIds::Get(e).leaderboard_mountain_race_times);
  rm->doubleRewards = controls.doubleRewards;
  rm->lb = controls.leaderboard;
  rm->raceEndPanel = panel;
  panel->SetActive(false);
  UiKit::AddEventSystem(e);
}

}  // namespace pl
