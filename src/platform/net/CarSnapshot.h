#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Math.h"

namespace pl {

// A networked car's state: its controls, pose, velocity, paint and wheel set, as one value from
// the owner's car to every copy. The room service carries cars in this one shape, packed
// (PackedCar) or as the plain typed stream of its 21 values; any other networked object's state
// travels as a plain stream of its own. The values' order on the wire is written once, in
// CarSnapshot.cpp.
struct CarSnapshot {
  float gas = 0, brake = 0, steer = 0, handbrake = 0, boost = 0, clutch = 0, idle = 0;
  int32_t gear = 0;
  int32_t direction = 1;
  bool changingGear = false, semiAutomaticGear = false;
  float fuel = 1;
  bool engineRunning = false, lowBeam = false, highBeam = false;
  int32_t indicators = 0;
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  Vec3 velocity{0.0f};
  Vec3 paint{0.0f};
  int32_t wheelSet = 0;

  // The plain stream: the 21 values with their types in their fixed order. FromStream gives
  // nullopt unless `stream` holds exactly those.
  static std::optional<CarSnapshot> FromStream(const std::vector<uint8_t>& stream);
  std::vector<uint8_t> ToStream() const;
};

// A car snapshot quantised for the wire: positions in centimetres from the world origin,
// rotation as its three smallest components, speeds and the steer in 16 bits, pedals, paint
// and fuel in 8, gear, direction and flags in a few bits.
struct PackedCar {
  std::array<int32_t, 3> position{};  // centimetres, 24 bits each
  uint8_t largest = 0;  // index (x, y, z, w) of the rotation component left out
  std::array<int32_t, 3> smallest{};  // the other three, 11 bits each
  std::array<int32_t, 3> velocity{};  // centimetres per second, 16 bits each
  std::array<uint8_t, 7> pedals{};  // gas, brake, handbrake, boost, clutch, idle, fuel; 0..255 for 0..1
  int32_t steer = 0;  // -32767..32767 for -1..1
  int32_t gear = 0;  // -16..15
  int32_t direction = 1;  // -1, 0 or 1
  uint8_t flags = 0;  // changing gear, semi-automatic, engine, low beam, high beam
  uint8_t indicators = 0;
  std::array<uint8_t, 3> paint{};
  uint8_t wheelSet = 0;

  // Nullopt when a value lies outside what the packed form holds (a car over 83 km from the
  // origin, a rotation of zero length, an unknown gear...): such a car keeps the plain stream.
  static std::optional<PackedCar> Pack(const CarSnapshot& car);
  CarSnapshot Unpack() const;
  bool operator==(const PackedCar&) const = default;
};

}  // namespace pl
