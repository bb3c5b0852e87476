#pragma once

#include <string>
#include <vector>

namespace pl {

class Camera;
class Engine;
class GameObject;
class WaypointsContainer;
struct TrackLayout;

// Internal to the tracks library: the parts every race scene shares.
class TrackScenery {
 public:
  // Light, the ground (an endless physics plane), the road ribbon, the start line and props.
  static void Build(Engine& engine, const TrackLayout& track);
  // Trigger volumes across the road, one per checkpoint in id order, named "CheckPoint<id>"
  // on the checkpoint layer, each with a gate that shows where it is.
  static std::vector<GameObject*> Checkpoints(Engine& engine, const TrackLayout& track);
  // "AIWaypoints": a waypoint container whose children face along the road.
  static WaypointsContainer* Waypoints(Engine& engine, const TrackLayout& track);
  // For each leg of the smoothed centre line, the side its kerb lies on: 1 left, -1 right, 0
  // none. Kerbs line the inside of bends tighter than 70 m, without breaks inside a bend.
  static std::vector<int> KerbSides(const TrackLayout& track);
  // "EndRaceCamera", hidden until a race shows it.
  static GameObject* EndCamera(Engine& engine, const TrackLayout& track);
};

}  // namespace pl
