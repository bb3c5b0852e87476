#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

// The computer driver's tuning on one track (the AiDriver fields of the same names).
struct OpponentTuning {
  int carId = 0;
  float maxSteer = 45.0f;
  float maxMotorTorque = 1500.0f;
  float lowSpeedTorqueBooster = 4000.0f;
  float maxBrake = 1400.0f;
  float maxSpeed = 100.0f;
  float nextPointMiss = 12.0f;
  Vec3 centerOfMass{0.0f};
  // How it keeps clear of a car ahead in its path (see AiDriver).
  float lookAhead = 35.0f, laneHalfWidth = 2.2f, followGap = 7.0f, headway = 1.5f;
};

// Scenery that only shows: a box of `size` metres standing on the ground at `at`.
struct TrackProp {
  Vec3 at{0.0f};
  Vec3 size{1.0f};
  Color color{1, 1, 1, 1};
};

// The land round a track: a height field that meets the road at its edges and rolls into hills
// further out. Heights in metres, distances from the road's edge.
struct TrackTerrainShape {
  float hills = 0.0f;  // hill height, up or down from the road
  float hillSize = 120.0f;  // metres across one hill
  float bank = 0.0f;  // height of the ridge (a snow bank) along both road sides
  float margin = 220.0f;  // land beyond the road's bounds
  float cell = 5.0f;  // grid spacing of the height field
  float rim = 40.0f;  // the rise at the land's edge, which hides where it ends
  uint32_t seed = 1;
  Color rock{0.46f, 0.44f, 0.41f, 1};  // steep ground
  Color shoulder{0.45f, 0.42f, 0.38f, 1};  // gravel beside the road
};

// The sky and the air of the track (display colours); fog from `fogStart` to `fogEnd` metres.
struct TrackSky {
  Color zenith{0.3f, 0.5f, 0.85f, 1};
  Color horizon{0.78f, 0.86f, 0.95f, 1};
  Color fogColor{0.78f, 0.86f, 0.95f, 1};
  float clouds = 0.5f;
  float fogStart = 120.0f;
  float fogEnd = 700.0f;
};

// Scenery strewn over the land, kept `near` to `far` metres from the road's edge. The same seed
// always gives the same places.
struct TrackScatter {
  enum class Kind { Pine, Rock };
  Kind kind = Kind::Pine;
  int count = 0;
  uint32_t seed = 1;
  float nearRoad = 14.0f, farRoad = 160.0f;
  float sizeMin = 6.0f, sizeMax = 12.0f;  // height of a tree, width of a rock
};

// One shot of a race intro: the camera starts at `from` and heads for `to`, looking at `lookAt`.
struct IntroShot {
  Vec3 from{0.0f};
  Vec3 to{0.0f};
  Vec3 lookAt{0.0f};
};

// One race track of data/tracks: a road through the centre-line points (x, z, and the road's
// height from "elevation"), its checkpoints, the computer driver's waypoints and the start grid.
// Grid slots, waypoints and the cameras' heights are taken above the road at their place.
struct TrackLayout {
  enum class Kind { Circuit, TimeAttack };
  struct GridSlot {
    Vec3 position{0.0f};
    float heading = 0.0f;  // degrees about y; 0 faces +z
  };
  // A grid slot is given as metres behind the start line along the road and metres across it
  // (right of the centre line); it faces the road's direction at the line.

  std::string scene;  // the race scene built from it
  std::string title;
  Kind kind = Kind::Circuit;
  int laps = 3;
  float roadWidth = 12.0f;
  bool closed = true;  // a ring; otherwise a route from the first point to the last
  Color groundColor{0.5f, 0.5f, 0.5f, 1};
  Color roadColor{0.2f, 0.2f, 0.22f, 1};
  std::vector<Vec3> centerline;
  // Centre-line point of each checkpoint, in checkpoint id order.
  std::vector<int> checkpoints;
  // The computer driver's ring; when the file gives none, points along the smoothed centre
  // line every `waypointSpacing` metres from the first centre-line point.
  std::vector<Vec3> waypoints;
  float waypointSpacing = 25.0f;
  std::vector<GridSlot> grid;  // 0 the player, 1 the opponent
  Vec3 endCameraAt{0, 20, 0};
  Vec3 endCameraLookAt{0.0f};
  OpponentTuning opponent;
  std::vector<IntroShot> intro;  // the circuit's fly-by before the start
  std::vector<TrackProp> props;
  TrackTerrainShape terrain;
  TrackSky sky;
  std::vector<TrackScatter> scatter;

  // Height of the road's centre line nearest to the ground point (x, z).
  float RoadHeightAt(Vec2 xz) const;

  // The road's direction at centre-line point i (towards the next point; the last point of a
  // route keeps its incoming direction).
  Vec3 Direction(int i) const;
  // The point of the smoothed centre line `metres` back along the road from centre-line point i.
  Vec3 BehindOnRoad(int i, float metres) const;
  // The centre line smoothed through every point, `perSegment` points per leg (closed rings
  // end on their first point).
  std::vector<Vec3> SmoothLine(int perSegment) const;
  // Points along the smoothed centre line, `spacing` metres apart, from the first point.
  std::vector<Vec3> Resampled(float spacing) const;

  // Nullopt, with the reason in `error`, when a field is missing, mistyped or out of range.
  static std::optional<TrackLayout> FromJson(std::string_view text, std::string* error = nullptr);
  // An unreadable or broken file logs an error naming it and gives nullopt.
  static std::optional<TrackLayout> LoadFile(const std::filesystem::path& path);
};

}  // namespace pl
