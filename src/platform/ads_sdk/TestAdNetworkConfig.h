#pragma once

#include <map>
#include <string>

#include "platform/ads_sdk/AdUnitConfig.h"
#include "platform/ads_sdk/AdapterStatus.h"

namespace pl::ads {

// The whole behaviour of the test-ad network; the built-in defaults fill everything.
struct TestAdNetworkConfig {
  static constexpr const char* kDefaultUnit = "default";

  // Delay before every answer of the network.
  int latencyMs = 300;
  // How long a full-screen ad stays open when no presenter is set.
  int displayMs = 1000;
  bool adInspectorFails = false;
  AdapterStatusMap adapters{{"TestAdNetwork", {AdapterState::Ready, "Ready", 0}}};
  // Always holds kDefaultUnit, which answers for every id without an entry of its own.
  std::map<std::string, AdUnitConfig> adUnits{{kDefaultUnit, {}}};

  AdUnitConfig UnitFor(const std::string& adUnitId) const;
  // The entry of adUnitId, made as a copy of the default entry when it has none.
  AdUnitConfig& EditUnit(const std::string& adUnitId);
};

}  // namespace pl::ads
