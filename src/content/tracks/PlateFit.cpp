#include "content/tracks/PlateFit.h"

#include "platform/engine/ui/RectTransform.h"

namespace pl {

void PlateFit::Start() {
  plate_ = gameObject()->GetComponent<RectTransform>();
  if (plate_ == nullptr || !lastRow) {
    SetEnabled(false);
    return;
  }
  fullHeight_ = plate_->sizeDelta.y;
  // Anchored position is the pivot's; the top edge is what stays put.
  top_ = plate_->anchoredPosition.y + fullHeight_ * (1.0f - plate_->pivot.y);
  Fit(lastRow->text.empty());
}

void PlateFit::LateUpdate() {
  Text* row = lastRow.get();
  bool shorten = row == nullptr || row->text.empty();
  if (shorten != shortened_) Fit(shorten);
}

void PlateFit::Fit(bool shorten) {
  shortened_ = shorten;
  float height = shorten ? fullHeight_ - rowHeight : fullHeight_;
  plate_->sizeDelta.y = height;
  plate_->anchoredPosition.y = top_ - height * (1.0f - plate_->pivot.y);
}

}  // namespace pl
