#pragma once

#include <map>
#include <string>

namespace pl::ads {

// Values other than these two may arrive from a mediation adapter.
enum class AdapterState : int { NotReady = 0, Ready = 1 };

struct AdapterStatus {
  AdapterState state = AdapterState::Ready;
  std::string description;
  int latencyMs = 0;
};

// Adapter name to its state, as reported when initialisation completes.
using AdapterStatusMap = std::map<std::string, AdapterStatus>;

}  // namespace pl::ads
