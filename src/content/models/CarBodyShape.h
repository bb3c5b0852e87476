#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace pl {

// The body numbers of one catalogue car, in metres unless a field says otherwise. The archetype
// gives the starting proportions; the other numbers adjust them, so a catalogue entry can be as
// short as {"archetype": "coupe", "length": 4.3}.
struct CarBodyShape {
  enum class Archetype { Sedan, Coupe, Hatchback, Wagon, Suv, Pickup, Roadster, Supercar, Muscle, Van, Rally, Convertible };

  Archetype archetype = Archetype::Sedan;
  float length = 4.6f;
  float width = 1.82f;
  float height = 1.42f;           // ground to roof
  float wheelBase = 2.75f;        // front axle to rear axle
  float wheelRadius = 0.33f;      // tyre outer radius
  float groundClearance = 0.15f;  // ground to the sill
  float beltLine = 0.52f;         // glass starts this share of the way from sill to roof (0.3..0.8)
  float cabinStart = 0.36f;       // windscreen foot, share of the length from the nose (0.1..0.6)
  float cabinEnd = 0.84f;         // rear window foot, share of the length from the nose (0.5..1)
  float roofStart = 0.5f;         // roof from here (share of the length) ...
  float roofEnd = 0.7f;           // ... to here
  float noseDrop = 0.35f;         // how far the bonnet falls towards the nose (0 flat .. 1)
  float tailDrop = 0.15f;         // how far the boot falls towards the tail (0 .. 1)
  float roofTaper = 0.13f;        // the glasshouse narrows by this much each side at the roof
  float shoulder = 0.06f;         // rounding of the body's top edges
  float fenderFlare = 0.0f;       // extra width over the wheels, each side
  float tyreWidth = 1.0f;         // the tyres' width against the standard (0.32 of the diameter), 0.8..1.4
  float sidewall = 0.34f;         // the tyres' side wall height as a share of their outer radius, 0.15..0.55
  float spoiler = 0.0f;           // rear wing height above the boot lid; 0 none
  int lights = 0;                 // lamp design, 0..3
  int grille = 0;                 // 0 slats, 1 mesh, 2 split pair, 3 none (a slim intake)
  int mirrors = 0;                // 0 body colour, 1 black, 2 round ones on chrome stalks
  bool openTop = false;           // no roof (roadsters)
  bool bed = false;               // open load bed behind the cab (pickups)
  // Trim level within the family, 0 for the plainest car to 1 for the dearest: the dearer cars
  // wear more of their family's kit (scoops, wings, stripes, rails, bars, more exhaust tips).
  float grade = 0.0f;

  // The archetype's proportions.
  static CarBodyShape ForArchetype(Archetype archetype);
  // "sedan", "coupe", "hatchback", "wagon", "suv", "pickup", "roadster" (a closed two-seat sports
  // car), "supercar", "muscle", "van", "rally" (a raised, flared hatchback with a roof scoop, fog
  // lamps and mud flaps), "convertible" (an open four-seater with its hood folded).
  static bool ParseArchetype(const std::string& name, Archetype* out);
  static const char* ArchetypeName(Archetype archetype);
  // The family as the garage shows it ("SALOON", "ESTATE", "SPORTS CAR", ...).
  static const char* FamilyLabel(Archetype archetype);
  // Starts from the archetype's proportions (sedan when absent) and applies every known field;
  // a field of the wrong type or an unknown archetype is logged and skipped. Values are clamped.
  static CarBodyShape FromJson(const nlohmann::json& body);

  // Keeps every number in a range that still builds a car (fixes ordering of the share fields too).
  void Clamp();

  bool operator==(const CarBodyShape&) const = default;
};

}  // namespace pl
