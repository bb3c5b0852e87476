#pragma once

#include <string>

namespace pl {

// How one driving-behaviour preset changes the cars' handling, as factors on their set-up.
struct BehaviorPreset {
  std::string name;
  float gripMultiplier = 1.0f;  // every tyre
  float rearGripMultiplier = 1.0f;  // rear tyres, on top of the above
  float steerHelperMultiplier = 1.0f;
  float steerAngleMultiplier = 1.0f;
  float angularDragMultiplier = 1.0f;
};

}  // namespace pl
