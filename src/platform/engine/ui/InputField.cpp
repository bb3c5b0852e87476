#include "platform/engine/ui/InputField.h"

#include "platform/engine/Input.h"
#include "platform/engine/Engine.h"

namespace pl {

void InputField::SetText(const std::string& t) {
  std::string v = t;
  if (characterLimit > 0 && static_cast<int>(v.size()) > characterLimit) v.resize(characterLimit);
  if (v == text_) return;
  text_ = v;
  onValueChanged.Invoke(text_);
}

void InputField::Type(const std::string& typed) { SetText(text_ + typed); }

void InputField::Backspace() {
  if (text_.empty()) return;
  std::string t = text_;
  // Drop one UTF-8 character.
  size_t i = t.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
  // Here i is at the character's lead byte: for a text ending in C3 A9, both bytes go.
  t.resize(i);
  SetText(t);
}

void InputField::EndEdit() {
  focused = false;
  onEndEdit.Invoke(text_);
}

void InputField::Update() {
  if (!focused || !interactable) return;
  Input& in = Engine::Current().input();
  if (!in.inputString().empty()) Type(in.inputString());
  if (in.GetKeyDown("backspace")) Backspace();
  if (in.GetKeyDown("return") || in.GetKeyDown("enter")) EndEdit();
}

}  // namespace pl
