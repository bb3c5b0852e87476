#pragma once

namespace pl {

// Which indicator lamps blink; sent between players as its integer value.
enum class IndicatorState { Off = 0, Right = 1, Left = 2, All = 3 };

}  // namespace pl
