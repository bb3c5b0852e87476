#pragma once

#include <string>

#include "platform/engine/Gui.h"
#include "platform/engine/Ref.h"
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

// Sets a label's text; an unset or destroyed label is left alone.
inline void SetText(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get()) t->text = text;
}

}  // namespace pl
