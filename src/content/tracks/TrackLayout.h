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
};

// Scenery that only shows: a box of `size` metres standing on the ground at `at`.
struct TrackProp {
  Vec3 at{0.0f};
  Vec3 size{1.0f};
  Color color{1, 1, 1, 1};
};

// One shot of a race intro: the camera starts at `from` and heads for `to`, looking at `lookAt`.
struct IntroShot {
  Vec3 from{0.0f};
  Vec3 to{0.0f};
  Vec3 lookAt{0.0f};
};

// One race track of data/tracks: a flat road through the centre-line points (x, z; the ground
// is y = 0), its checkpoints, the computer driver's waypoints and the start grid.
struct TrackLayout {
  enum class Kind { Circuit, TimeAttack };
  struct GridSlot {
    Vec3 position{0.0f};
    float heading = 0.0f;  // degrees about y; 0 faces +z
  };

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

  // The road's direction at centre-line point i (towards the next point; the last point of a
  // route keeps its incoming direction).
  Vec3 Direction(int i) const;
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
