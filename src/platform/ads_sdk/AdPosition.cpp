/*
 * Gives each banner position a fixed text name in lower camel case.
 */
#include "platform/ads_sdk/AdPosition.h"

namespace pl::ads {

const char* AdPositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "topLeft";
    case AdPosition::TopRight: return "topRight";
    case AdPosition::BottomLeft: return "bottomLeft";
    case AdPosition::BottomRight: return "bottomRight";
    case AdPosition::Center: return "center";
  }
  // Reached only by a value that is none of the enumerators; it is then named like Top.
  return "top";
}

}  // namespace pl::ads
