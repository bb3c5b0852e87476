#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vehicle/BehaviorPreset.h"

namespace pl {

class Engine;

// The vehicle package's one settings object: the driving-behaviour preset, the steering mode of
// the on-screen controls and the feel of the player's inputs and the chase camera. It lives in
// the engine's resources, so it outlives scene loads; cars read it when they start.
class VehicleSettings {
 public:
  static constexpr int kPresetCount = 6;

  // 0 to 5; cars of a scene started after a change drive with the new preset.
  int behaviorType = 0;
  std::vector<BehaviorPreset> presets;  // kPresetCount from data

  bool useAccelerometerForSteering = false;
  bool useSteeringWheelForSteering = false;
  // The player's steering mode is kept under this key of the settings store: 0 touch buttons,
  // 1 tilt, 2 steering wheel.
  static constexpr const char* kSteeringModeKey = "steering_mode";
  int steeringMode() const;
  // Sets the flags of mode 0 to 2 and says so; any other value changes nothing.
  bool SetSteeringMode(int mode);

  float keyboardSteerSpeed = 0;  // steer input units per second when a key is held
  float tiltSensitivity = 0;  // steer input per unit of sideways acceleration
  float steeringWheelMaxAngle = 0;  // degrees the on-screen wheel turns for full lock
  float chaseDistance = 0, chaseHeight = 0, chaseDamping = 0, chaseLookHeight = 0;
  float chaseFarScale = 1;  // distance and height of the far chase view, as a multiple of the near
  // A car lying on its roof or side this many seconds is put back on the road, as is one this
  // many metres below the lowest road; it comes back this many metres behind where it left.
  float recoverySeconds = 3, recoveryFallDepth = 40, recoveryBackOff = 3;

  // Sets the preset when index is 0 to 5 and says so; any other index changes nothing.
  bool SetBehavior(int index);
  // The preset in force (neutral when the data has no such entry).
  const BehaviorPreset& preset() const;

  // The engine's settings: the installed ones, or neutral ones made on first use.
  static VehicleSettings& Of(Engine& engine);
  // Installs the settings with the player's stored steering mode, when the engine has a store.
  static void Install(Engine& engine, std::shared_ptr<VehicleSettings> settings);
  // Reads data/vehicle/settings.json; a missing or broken file logs an error and gives nullopt.
  static std::optional<VehicleSettings> LoadFile(const std::filesystem::path& path);
  static std::optional<VehicleSettings> FromJsonText(const std::string& text, std::string* error = nullptr);
};

}  // namespace pl
