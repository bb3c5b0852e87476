/*
 * Maps each ad format to a fixed text name.
 */
#include "platform/ads_sdk/AdFormat.h"

namespace pl::ads {

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "appOpen";
    case AdFormat::Banner: return "banner";
    case AdFormat::Native: return "native";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "interstitial";
}

}  // namespace pl::ads
