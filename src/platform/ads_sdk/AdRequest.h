#pragma once

namespace pl::ads {

// The targeting of one load. The game sends every request empty.
struct AdRequest {};

}  // namespace pl::ads
