#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace pl {

class InputField : public Selectable {
  PL_BEHAVIOUR(InputField)
 public:
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  int characterLimit = 0;  // 0: no limit
  bool focused = false;
  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t) { text_ = t; }
  // Typing: appends to the text (or removes with backspace) and raises onValueChanged.
  void Type(const std::string& typed);
  void Backspace();
  void EndEdit();

  void Update() override;

 private:
  std::string text_;
};

}  // namespace pl
