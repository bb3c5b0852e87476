/*
 * Formats an error's code, domain and message into one log line.
 */
#include "platform/ads_sdk/AdError.h"

namespace pl::ads {

std::string AdError::ToString() const {
  return "Code: " + std::to_string(static_cast<int>(code)) + ", Domain: " + domain +
         ", Message: " + message;
}

}  // namespace pl::ads
