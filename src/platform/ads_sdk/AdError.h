#pragma once

#include <string>

namespace pl::ads {

enum class AdErrorCode : int {
  InternalError = 0,
  InvalidRequest = 1,
  NetworkError = 2,
  NoFill = 3,
  AdAlreadyUsed = 10,
  AdDestroyed = 11,
  AnotherAdShowing = 12,
  ShowFailed = 13,
};

// The error of a failed load, show or ad-inspector open.
struct AdError {
  AdErrorCode code = AdErrorCode::InternalError;
  std::string message;
  std::string domain = "pitlane.ads";

  // The full text for log lines: "Code: 3, Domain: pitlane.ads, Message: No fill."
  std::string ToString() const;
};

using LoadAdError = AdError;

}  // namespace pl::ads
