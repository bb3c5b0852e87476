#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ads_sdk/TestAdNetworkConfig.h"
#include "platform/ads_sdk/TestConsentConfig.h"

namespace pl::ads::detail {

// Reads and writes the test-ad network's configuration file. Every problem is logged as a
// warning naming the file and the field; a field that cannot be used keeps its default.
class AdNetworkConfigFile {
 public:
  // The file's top-level object, or none after a warning when it is missing or broken.
  static std::optional<nlohmann::json> Read(const std::filesystem::path& path);
  // Relative image paths are taken from baseDir. clean turns false on any warning.
  static TestAdNetworkConfig ParseAds(const nlohmann::json& root,
                                      const std::filesystem::path& baseDir,
                                      const std::string& source, bool& clean);
  // Reads root["consent"]; a root without it gives the defaults.
  static TestConsentConfig ParseConsent(const nlohmann::json& root, const std::string& source,
                                        bool& clean);
  static nlohmann::json AdsToJson(const TestAdNetworkConfig& config);
};

}  // namespace pl::ads::detail
