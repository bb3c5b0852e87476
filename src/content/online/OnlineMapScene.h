#pragma once

namespace pl {

class Engine;

// Internal to pl_content_online: builds the online free-roam map scene.
class OnlineMapScene {
 public:
  static void Build(Engine& e);
};

}  // namespace pl
