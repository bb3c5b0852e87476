/*
 * Colours three option images by the steering mode the driving controls report.
 */
#include "garage/SteeringSelection.h"

#include "platform/engine/ui/Image.h"
#include "platform/vehicle/DrivingControls.h"

namespace pl {
namespace {

constexpr Color kChosen{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kOther{143.0f / 255.0f, 131.0f / 255.0f, 131.0f / 255.0f, 1.0f};

void Paint(const Ref<GameObject>& option, bool chosen) {
  GameObject* go = option.get();
  if (Image* image = go ? go->GetComponent<Image>() : nullptr) image->color = chosen ? kChosen : kOther;
}

}  // namespace

// Repaints all three options, so the former highlight clears; a mode outside 0 to 2 leaves all
// three in kOther. Without controls the colours stay.
void SteeringSelection::HighlightSelectedSteer() {
  DrivingControls* controls = mb.get();
  if (!controls) return;
  int mode = controls->GetSteeringMode();
  Paint(a, mode == 0);
  Paint(b, mode == 1);
  Paint(c, mode == 2);
}

}  // namespace pl
