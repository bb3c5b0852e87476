#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace pl {

// Internal to pl_content_maps: one free-roam map of data/maps. Positions on the ground are
// (x, z) pairs; the ground is y = 0 and headings are degrees about y (0 faces +z).

struct MapRoad {
  float width = 14.0f;
  bool closed = true;  // a ring; otherwise a street from the first point to the last
  std::vector<Vec2> points;
};

// Scenery built from primitives.
struct MapProp {
  enum class Kind { Building, Tree, Rock, Cactus, Mesa, Lamp, Dune };
  Kind kind = Kind::Building;
  Vec2 at{0.0f};
  Vec3 size{1.0f};  // width, height, depth in metres
  float heading = 0.0f;
  Color color{0.7f, 0.7f, 0.7f, 1};
};

// Props of one kind strewn over an area, kept clear of the roads and the map's other places.
// The same seed always gives the same props.
struct MapScatter {
  MapProp::Kind kind = MapProp::Kind::Tree;
  int count = 0;
  Vec2 areaMin{0.0f}, areaMax{0.0f};
  uint32_t seed = 1;
  float clearance = 6.0f;  // metres from a road's edge
  Vec3 sizeMin{1.0f}, sizeMax{1.0f};
  std::vector<Color> palette;
};

// A destination point: the race it offers and where it stands.
struct MapDestination {
  std::string object;  // scene object name
  std::string name;
  std::string description;
  std::string mapName;  // the race scene
  Vec2 at{0.0f};
  float heading = 0.0f;
  Color color{0.95f, 0.62f, 0.1f, 1};
};

// Cars parked along the kerbs, one every `spacing` metres where `chance` says so, kept clear of
// crossings and of the map's places.
struct MapParking {
  float spacing = 0.0f;  // 0: none
  float chance = 0.5f;
  uint32_t seed = 1;
};

struct MapData {
  std::string scene;
  std::string title;
  float groundSize = 1000.0f;  // metres, square around the origin
  Color groundColor{0.4f, 0.5f, 0.35f, 1};
  Color roadColor{0.16f, 0.16f, 0.18f, 1};
  Color skyColor{0.55f, 0.7f, 0.9f, 1};
  Color fogColor{0.78f, 0.84f, 0.92f, 1};
  float fogStart = 150.0f, fogEnd = 850.0f;  // metres from the camera
  float clouds = 0.5f;
  float pavement = 0.0f;  // width of the pavements along the roads; 0 for none
  bool dust = false;  // loose ground: the wheels throw up dust off the roads
  MapParking parking;
  Vec2 spawnAt{0.0f};
  float spawnHeading = 0.0f;
  Vec2 bigMapCenter{0.0f};
  float bigMapSize = -500.0f;  // the big map camera's orthographic size, negative
  float miniMapSize = 90.0f;  // half the mini map's height in metres
  std::vector<MapRoad> roads;
  std::vector<MapProp> props;
  std::vector<MapScatter> scatter;
  std::vector<MapDestination> destinations;
  bool showcase = false;
  Vec2 showcaseAt{0.0f};
  float showcaseHeading = 0.0f;

  // The props of every scatter entry, clear of the roads, the spawn point, the destination
  // points and the showcase.
  std::vector<MapProp> ScatteredProps() const;
  // Distance from a ground point to the nearest road's edge (negative on a road).
  float DistanceToRoad(Vec2 p) const;
  // The same, leaving out road `skip`.
  float DistanceToOtherRoads(Vec2 p, size_t skip) const;
  // Where the parked cars stand (x, z) and which way they face (degrees).
  std::vector<std::pair<Vec2, float>> ParkedCars() const;

  // Nullopt, with the reason in `error`, when a field is missing, mistyped or out of range.
  static std::optional<MapData> FromJson(std::string_view text, std::string* error = nullptr);
  // An unreadable or broken file logs an error naming it and gives nullopt.
  static std::optional<MapData> LoadFile(const std::filesystem::path& path);
};

}  // namespace pl
