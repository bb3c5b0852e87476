#pragma once

namespace pl {

class Engine;
struct MapData;

// Internal to pl_content_maps: the drivable world of a map: the ground with its boundary,
// the roads, the scenery and the sun.
class MapWorld {
 public:
  static void Build(Engine& e, const MapData& map);
};

}  // namespace pl
