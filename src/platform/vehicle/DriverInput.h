#pragma once

namespace pl {

// What one driver asks of a car in one step: gas, brake, handbrake and boost 0 to 1, steer -1
// (left) to 1 (right).
struct DriverInput {
  float gas = 0, brake = 0, steer = 0, handbrake = 0, boost = 0;
};

}  // namespace pl
