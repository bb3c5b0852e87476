#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Math.h"

namespace pl {

enum class DriveWheels { Front, Rear, All };

// Everything that makes one car drive the way it does. The numbers come from data (the car
// catalogue or data/vehicle/*.json); a record read from JSON starts from a base record and
// takes the members the JSON names.
struct VehicleSetup {
  // Body
  float mass = 0;  // kg
  Vec3 centerOfMass{0.0f};  // object space, metres
  float drag = 0, angularDrag = 0;  // per second
  Vec3 bodySize{0.0f}, bodyCenter{0.0f};  // the body's box collider
  // Wheels: mount points (top of the suspension) in object space, front left, front right,
  // rear left, rear right.
  Vec3 wheelMounts[4] = {};
  float wheelRadius = 0;
  float suspensionDistance = 0, suspensionStiffness = 0;
  float compressionDamping = 0, relaxationDamping = 0, maxSuspensionForce = 0;
  float frictionSlip = 0, rollInfluence = 0;
  DriveWheels drive = DriveWheels::Rear;
  // Engine and gearbox
  float engineTorque = 0;  // N m at the engine
  float minEngineRPM = 0, maxEngineRPM = 0, shiftUpRPM = 0, shiftDownRPM = 0;
  float gearRatios[8] = {};
  int gearCount = 0;
  float reverseRatio = 0, finalDriveRatio = 0;
  float shiftDelay = 0;  // seconds without drive while a gear changes
  float maxSpeed = 0, maxReverseSpeed = 0;  // km/h
  // Brakes: N m per wheel at full input
  float brakeTorque = 0, handbrakeTorque = 0;
  // Steering
  float maxSteerAngle = 0, highSpeedSteerAngle = 0;  // degrees, at rest and at maximum speed
  // Turns the velocity toward the heading: strength (0 none) times rate, per second.
  float steerHelperLinearVelStrength = 0, steerHelperRate = 0;
  // Nitro: a boost multiplies the drive torque and raises the speed limit while it lasts.
  bool useNitro = false;
  float nitroAmount = 0, nitroConsumption = 0;  // units, units per second
  float nitroTorqueMultiplier = 0, nitroSpeedBonus = 0;  // factor, km/h

  // Members named in `json` replace those of `base`; a member of the wrong type is reported
  // in `error` and leaves the record unread (nullopt).
  static std::optional<VehicleSetup> FromJson(const nlohmann::json& json, const VehicleSetup& base,
                                              std::string* error = nullptr);
  // Reads a JSON file over `base`; a missing or broken file logs an error and gives nullopt.
  static std::optional<VehicleSetup> LoadFile(const std::filesystem::path& path, const VehicleSetup& base);
  static std::optional<VehicleSetup> LoadFile(const std::filesystem::path& path);
};

}  // namespace pl
