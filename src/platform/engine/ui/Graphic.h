#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace pl {

// A drawn UI element; raycast targets are what pointer events hit.
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  bool enabled = true;
};

}  // namespace pl
