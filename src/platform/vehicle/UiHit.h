#pragma once

#include "platform/engine/Math.h"

namespace pl {

class Component;

// Whether a screen point (pixels, origin bottom left) lies on a UI component's rectangle, and
// where its centre is on screen.
bool ScreenPointOn(const Component& ui, Vec2 screenPoint);
Vec2 ScreenCentreOf(const Component& ui);

}  // namespace pl
