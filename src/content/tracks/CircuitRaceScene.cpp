#include "content/tracks/CircuitRaceScene.h"

#include <string>

#include "content/common/UiKit.h"
#include "content/tracks/OpponentCar.h"
#include "content/tracks/PlateFit.h"
#include "content/tracks/RaceHud.h"
#include "content/tracks/TrackLayout.h"
#include "content/tracks/TrackScenery.h"
#include "content/tracks/TrackSound.h"
#include "content/tracks/TrackUi.h"
#include "content/tracks/Tracks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/ui/Text.h"
#include "platform/vehicle/ChaseCamera.h"
#include "racing/AiDriver.h"
#include "racing/RaceCheckpoint.h"
#include "racing/RaceClock.h"
#include "racing/RaceIntroCamera.h"
#include "racing/RaceManager.h"
#include "shell/leaderboards/GameServiceIds.h"
#include "shell/leaderboards/Leaderboard.h"

namespace pl {
namespace {

// The fly-by before the start: it holds the opponent asleep, hides the driving screen and
// hands over to the chase camera with "GO!".
void AddRaceIntro(Engine& e, const TrackLayout& t, AiDriver* opponent, GameObject* drivingCanvas,
                  ChaseCamera* chase) {
  Transform* canvas = UiKit::AddCanvas(e, "IntroCanvas", 5)->transform();
  Text* count = UiKit::AddLabel(e, "CountDown", canvas, {0.5f, 0.5f}, {0, 80}, {400, 160}, "", 110);
  count->bold = true;
  count->color = UiKit::kAccentColor;

  GameObject* go = e.CreateObject("IntroCamera");
  go->AddComponent<Camera>()->depth = 1.0f;
  auto* intro = go->AddComponent<RaceIntroCamera>();
  GameObject* points = e.CreateObject("IntroPoints");
  // `n` runs on across shots, so each shot adds two neighbouring entries, start then end: shot 0
  // gives IntroPoint0 and IntroPoint1, shot 1 gives IntroPoint2 and IntroPoint3. The order of
  // cameraPositions therefore carries the pairing.
  int n = 0;
  for (const IntroShot& shot : t.intro)
    for (Vec3 at : {shot.from, shot.to}) {
      GameObject* p = e.CreateObject("IntroPoint" + std::to_string(n++), points->transform());
      // The position has to be set before LookAt, since the direction to the target depends on
      // where the point stands.
      p->transform()->localPosition = at;
      p->transform()->LookAt(shot.lookAt);
      intro->cameraPositions.emplace_back(p->transform());
    }
  if (opponent) intro->cars.emplace_back(opponent);
  intro->countDown = count;
  intro->allCanvas = drivingCanvas;
  intro->chaseCamera = chase->GetComponent<Camera>();
}

}  // namespace

void CircuitRaceScene::Build(Engine& e, const TrackLayout& t) {
  TrackScenery::Build(e, t);
  TrackSound::Build(e, t);
  std::vector<GameObject*> gates = TrackScenery::Checkpoints(e, t);
  WaypointsContainer* waypoints = TrackScenery::Waypoints(e, t);
  GameObject* endCamera = TrackScenery::EndCamera(e, t);
  ChaseCamera* chase = ChaseCamera::Create(e);
  SpawnSinglePlayer* spawner = AddSinglePlayerSpawner(e, t.grid[0].position, t.grid[0].heading);
  AiDriver* opponent =
      OpponentCar::Build(e, t.opponent, t.grid[1].position + Vec3(0, 0.5f, 0), t.grid[1].heading, waypoints);

  GameObject* managerObject = e.CreateObject(RaceManager::kObjectName);
  auto* rm = managerObject->AddComponent<RaceManager>();
  rm->maxLaps = t.laps;
  for (int id = 0; id < static_cast<int>(gates.size()); ++id) {
    auto* cp = gates[id]->AddComponent<RaceCheckpoint>();
    cp->id = id;
    rm->checkPoints.emplace_back(cp);
  }
  rm->endRaceCamera = endCamera;
  rm->chaseCameraObject = chase->gameObject();
  if (opponent) rm->aiCar = opponent->gameObject();

  GameObject* hud = UiKit::AddCanvas(e, "RaceCanvas");
  Transform* h = hud->transform();
  // The race's standing in the top-left corner, the clocks in the top-right one, each on a plate
  // that keeps them readable over snow and sky.
  Transform* standing = TrackUi::Plate(e, "StandingPlate", h, UiKit::kTopLeft, {130, -66}, {240, 112})->transform();
  rm->positionText = UiKit::AddLabel(e, "PositionText", standing, UiKit::kTop, {0, -34}, {230, 44}, "Position: 2 / 2", 28);
  rm->positionText->bold = true;
  rm->lapsText = UiKit::AddLabel(e, "LapsText", standing, UiKit::kTop, {0, -80}, {230, 36},
                                 "Laps: 0 / " + std::to_string(t.laps), 24);
  // Under the pause button, clear of the start gantry's beam.
  Transform* clocks = TrackUi::Plate(e, "ClockPlate", h, UiKit::kTopRight, {-140, -164}, {240, 124})->transform();
  rm->raceTimeText = UiKit::AddLabel(e, "RaceTimeText", clocks, UiKit::kTop, {0, -26}, {230, 34}, "Race Time: " + RaceClock::Text(0.0f), 20);
  rm->raceTimeText->bold = true;
  rm->lapTimeText = UiKit::AddLabel(e, "LapTimeText", clocks, UiKit::kTop, {0, -62}, {230, 34}, "Lap Time: " + RaceClock::Text(0.0f), 20);
  rm->bestLapText = UiKit::AddLabel(e, "BestLapText", clocks, UiKit::kTop, {0, -98}, {230, 34}, "", 20);
  auto* fit = clocks->gameObject()->AddComponent<PlateFit>();
  fit->lastRow = rm->bestLapText;
  fit->rowHeight = 36.0f;
  TrackUi::DrivingControls(e, h);
  RaceHud::Build(e, h, spawner, t);

  GameObject* panel = nullptr;
  Transform* p = TrackUi::EndPanel(e, "EndRacePanel", {760, 620}, "RACE RESULTS", &panel);
  rm->bestLapEndText = TrackUi::EndRow(e, p, -110, "BEST LAP", "BestLapEndText");
  rm->raceTimeEndText = TrackUi::EndRow(e, p, -154, "RACE TIME", "RaceTimeEndText");
  rm->bestLapMoney = TrackUi::EndRow(e, p, -204, "Best lap reward", "BestLapMoney", true);
  rm->bestRaceMoney = TrackUi::EndRow(e, p, -248, "Race time reward", "BestRaceMoney", true);
  rm->positionMoney = TrackUi::EndRow(e, p, -292, "Position reward", "PositionMoney", true);
  rm->totalMoney = TrackUi::EndRow(e, p, -338, "TOTAL", "TotalMoney", true);
  Text* lapRecord = UiKit::AddLabel(e, "BestLapRecordIcon", p, {1, 1}, {-80, -110}, {140, 40}, "RECORD!", 22);
  Text* timeRecord = UiKit::AddLabel(e, "BestTimeRecordIcon", p, {1, 1}, {-80, -154}, {140, 40}, "RECORD!", 22);
  for (Text* icon : {lapRecord, timeRecord}) {
    icon->color = UiKit::kAccentColor;
    icon->gameObject()->SetActive(false);
  }
  rm->bestLapRecordIcon = lapRecord->gameObject();
  rm->bestTimeRecordIcon = timeRecord->gameObject();
  TrackUi::EndControls controls =
      TrackUi::EndButtons(e, p, managerObject, GameServiceIds::Get(e).leaderboard_winter_race_times);
  rm->doubleRewards = controls.doubleRewards;
  rm->lb = controls.leaderboard;
  rm->endRacePanel = panel;
  panel->SetActive(false);

  AddRaceIntro(e, t, opponent, hud, chase);
  UiKit::AddEventSystem(e);
}

}  // namespace pl
