#pragma once

namespace pl {

struct GarageSceneParts;

// Internal to pl_content: the garage's three car panels on screen 0 (the rims panel with the
// wheel shop strip, the engine panel with the tuning rows, the paint panel with the picker),
// their tab buttons with highlights, and the wheel shop's item template "WheelPreview".
class GaragePanels {
 public:
  static void Build(GarageSceneParts& parts);
  // Registers the "WheelPreview" template and asset once per engine.
  static void RegisterWheelPreview(GarageSceneParts& parts);
};

}  // namespace pl
