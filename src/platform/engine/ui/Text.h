#pragma once

#include <string>

#include "platform/engine/Gui.h"
#include "platform/engine/ui/Graphic.h"

namespace pl {

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 24;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
};

}  // namespace pl
