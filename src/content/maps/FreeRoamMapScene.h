#pragma once

namespace pl {

class Engine;
struct MapData;

// Internal to pl_content_maps: builds one free-roam map scene from its data.
class FreeRoamMapScene {
 public:
  static void Build(Engine& e, const MapData& map);
};

}  // namespace pl
