/*
 * Looks an ad unit up in adUnits, falling back to the default entry and then to built-in values.
 */
#include "platform/ads_sdk/TestAdNetworkConfig.h"

namespace pl::ads {

AdUnitConfig TestAdNetworkConfig::UnitFor(const std::string& adUnitId) const {
  if (auto it = adUnits.find(adUnitId); it != adUnits.end()) return it->second;
  if (auto it = adUnits.find(kDefaultUnit); it != adUnits.end()) return it->second;
  return {};
}

AdUnitConfig& TestAdNetworkConfig::EditUnit(const std::string& adUnitId) {
  if (auto it = adUnits.find(adUnitId); it != adUnits.end()) return it->second;
  // Copied by value, so later edits leave the default entry unchanged.
  AdUnitConfig copy = UnitFor(adUnitId);
  return adUnits.emplace(adUnitId, std::move(copy)).first->second;
}

}  // namespace pl::ads
