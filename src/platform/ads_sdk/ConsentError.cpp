/*
 * Formats a consent error's numeric code and message for logging.
 */
#include "platform/ads_sdk/ConsentError.h"

namespace pl::ads {

std::string ConsentError::ToString() const {
  return "Consent error " + std::to_string(static_cast<int>(code)) + ": " + message;
}

}  // namespace pl::ads
