#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pl::ads {

// Settings applied to every request; an unset field keeps the network's own default.
struct RequestConfiguration {
  std::optional<bool> sameAppKeyEnabled;
  std::optional<bool> tagForUnderAgeOfConsent;
  std::vector<std::string> testDeviceIds;
};

}  // namespace pl::ads
