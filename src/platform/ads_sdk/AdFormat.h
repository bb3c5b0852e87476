#pragma once

namespace pl::ads {

enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, Native };

// "interstitial", "rewarded", "appOpen", "banner", "native".
const char* AdFormatName(AdFormat format);

}  // namespace pl::ads
