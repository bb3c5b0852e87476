#pragma once

namespace pl::ads {

// The orientation an app-open ad is requested for.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

}  // namespace pl::ads
