#pragma once

namespace pl {

struct GarageSceneParts;

// Internal to pl_content: the garage's modal panels (daily bonus with its ten slots, shop,
// no money, settings, terms and privacy, exit) and the free car popup with its two messages.
class GarageDialogs {
 public:
  static void Build(GarageSceneParts& parts);
};

}  // namespace pl
