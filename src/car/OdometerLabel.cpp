/*
 * Formats the total from the saved preferences, not from a running Odometer; without a Text it
 * does nothing.
 */
#include "car/OdometerLabel.h"

#include "car/Odometer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "progress/Keys.h"
#include "progress/Prefs.h"

namespace pl {

void OdometerLabel::OnEnable() {
  if (Text* label = GetComponent<Text>()) label->text = Odometer::Format(engine(), Prefs().GetFloat(keys::kKm));
}

}  // namespace pl
