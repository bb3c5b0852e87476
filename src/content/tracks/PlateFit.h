#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"

namespace pl {

class RectTransform;

// Keeps a HUD plate to the rows that show something: while `lastRow` is empty the plate is
// `rowHeight` shorter, its top edge where it was, so no empty band sits under the last text.
class PlateFit : public Behaviour {
  PL_BEHAVIOUR(PlateFit)
 public:
  Ref<Text> lastRow;
  float rowHeight = 0.0f;

  void Start() override;
  void LateUpdate() override;

 private:
  RectTransform* plate_ = nullptr;
  float fullHeight_ = 0.0f;
  float top_ = 0.0f;
  bool shortened_ = false;
  void Fit(bool shorten);
};

}  // namespace pl
