#include "content/models/CarBodyShape.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pl {
namespace {

struct ArchetypeName {
  CarBodyShape::Archetype archetype;
  const char* name;
  const char* label;
};
constexpr ArchetypeName kNames[] = {
    {CarBodyShape::Archetype::Sedan, "sedan", "SALOON"},
    {CarBodyShape::Archetype::Coupe, "coupe", "COUPE"},
    {CarBodyShape::Archetype::Hatchback, "hatchback", "HATCHBACK"},
    {CarBodyShape::Archetype::Wagon, "wagon", "ESTATE"},
    {CarBodyShape::Archetype::Suv, "suv", "SUV"},
    {CarBodyShape::Archetype::Pickup, "pickup", "PICK-UP"},
    {CarBodyShape::Archetype::Roadster, "roadster", "SPORTS CAR"},
    {CarBodyShape::Archetype::Supercar, "supercar", "SUPERCAR"},
    {CarBodyShape::Archetype::Muscle, "muscle", "MUSCLE CAR"},
    {CarBodyShape::Archetype::Van, "van", "VAN"},
    {CarBodyShape::Archetype::Rally, "rally", "RALLY CAR"},
    {CarBodyShape::Archetype::Convertible, "convertible", "CONVERTIBLE"},
};

// The finite test comes first because NaN passes through std::clamp unchanged. The upper limit is
// raised to at least the lower one, as std::clamp is undefined when they cross; the lower limit
// then wins. The fallback is clamped too.
float Fix(float v, float lo, float hi, float fallback) {
  if (!std::isfinite(v)) v = fallback;
  return std::clamp(v, lo, std::max(lo, hi));
}

}  // namespace

CarBodyShape CarBodyShape::ForArchetype(Archetype a) {
  CarBodyShape s;
  s.archetype = a;
  // length, width, height, wheelBase, wheelRadius, clearance, belt, cabin, roof, nose, tail, taper.
  auto set = [&](float l, float w, float h, float wb, float r, float gc, float belt, float c0, float c1, float r0,
                 float r1, float nose, float tail, float taper) {
    s.length = l, s.width = w, s.height = h, s.wheelBase = wb, s.wheelRadius = r, s.groundClearance = gc;
    s.beltLine = belt, s.cabinStart = c0, s.cabinEnd = c1, s.roofStart = r0, s.roofEnd = r1;
    s.noseDrop = nose, s.tailDrop = tail, s.roofTaper = taper;
  };
  // Real proportions per family; the windscreen foot, roof and rear glass foot are shares of
  // the length from the nose.
  switch (a) {
    case Archetype::Sedan:
      set(4.7f, 1.83f, 1.45f, 2.8f, 0.33f, 0.15f, 0.5f, 0.33f, 0.8f, 0.46f, 0.66f, 0.4f, 0.15f, 0.13f);
      break;
    case Archetype::Coupe:
      set(4.5f, 1.85f, 1.35f, 2.7f, 0.34f, 0.13f, 0.55f, 0.35f, 0.9f, 0.48f, 0.6f, 0.45f, 0.2f, 0.15f);
      s.lights = 1;
      break;
    case Archetype::Hatchback:
      set(4.0f, 1.76f, 1.45f, 2.55f, 0.31f, 0.15f, 0.5f, 0.3f, 0.975f, 0.45f, 0.8f, 0.5f, 0.1f, 0.12f);
      s.lights = 2;
      break;
    case Archetype::Wagon:
      set(4.75f, 1.84f, 1.5f, 2.8f, 0.33f, 0.15f, 0.5f, 0.32f, 0.985f, 0.46f, 0.95f, 0.4f, 0.05f, 0.1f);
      break;
    case Archetype::Suv:
      set(4.7f, 1.93f, 1.75f, 2.8f, 0.38f, 0.22f, 0.55f, 0.33f, 0.985f, 0.45f, 0.95f, 0.15f, 0.05f, 0.1f);
      s.lights = 3;
      s.shoulder = 0.08f;
      s.fenderFlare = 0.02f;
      break;
    case Archetype::Pickup:
      set(5.3f, 1.95f, 1.8f, 3.2f, 0.39f, 0.25f, 0.48f, 0.27f, 0.58f, 0.37f, 0.555f, 0.15f, 0.0f, 0.09f);
      s.lights = 3;
      s.bed = true;
      s.fenderFlare = 0.02f;
      break;
    case Archetype::Roadster:
      set(4.4f, 1.85f, 1.25f, 2.5f, 0.33f, 0.12f, 0.6f, 0.45f, 0.84f, 0.57f, 0.63f, 0.55f, 0.2f, 0.15f);
      s.lights = 1;
      s.fenderFlare = 0.02f;
      break;
    case Archetype::Convertible:
      set(4.5f, 1.82f, 1.35f, 2.65f, 0.33f, 0.13f, 0.6f, 0.38f, 0.72f, 0.5f, 0.6f, 0.45f, 0.15f, 0.12f);
      s.lights = 1;
      s.openTop = true;
      break;
    case Archetype::Supercar:
      set(4.5f, 1.98f, 1.15f, 2.65f, 0.35f, 0.1f, 0.56f, 0.24f, 0.82f, 0.4f, 0.55f, 0.75f, 0.25f, 0.22f);
      s.spoiler = 0.18f;
      s.fenderFlare = 0.04f;
      break;
    case Archetype::Muscle:
      set(4.8f, 1.9f, 1.35f, 2.9f, 0.35f, 0.13f, 0.6f, 0.46f, 0.83f, 0.6f, 0.72f, 0.12f, 0.05f, 0.12f);
      s.lights = 1;
      s.fenderFlare = 0.03f;
      break;
    case Archetype::Van:
      set(5.0f, 1.95f, 2.1f, 3.0f, 0.35f, 0.17f, 0.42f, 0.1f, 0.995f, 0.27f, 0.985f, 0.55f, 0.0f, 0.06f);
      s.lights = 3;
      s.shoulder = 0.1f;
      break;
    case Archetype::Rally:
      set(4.1f, 1.82f, 1.48f, 2.55f, 0.33f, 0.23f, 0.52f, 0.31f, 0.97f, 0.46f, 0.86f, 0.45f, 0.1f, 0.12f);
      s.lights = 1;
      s.grille = 1;
      s.spoiler = 0.1f;
      s.fenderFlare = 0.05f;
      break;
  }
  // Tyres by family: narrow on the small and tall everyday cars, wide on the fast ones.
  switch (a) {
    case Archetype::Hatchback: s.tyreWidth = 0.9f; break;
    case Archetype::Van: s.tyreWidth = 0.95f; break;
    case Archetype::Suv:
    case Archetype::Pickup: s.tyreWidth = 1.1f; break;
    case Archetype::Coupe: s.tyreWidth = 1.08f; break;
    case Archetype::Roadster: s.tyreWidth = 1.12f; break;
    case Archetype::Muscle: s.tyreWidth = 1.18f; break;
    case Archetype::Supercar: s.tyreWidth = 1.3f; break;
    default: break;
  }
  // Tyre profiles by family: tall side walls on the off-roaders and vans, large low-profile
  // rims on the fast cars. Every wheel set fitted takes the car's profile at the car's diameter.
  switch (a) {
    case Archetype::Pickup: s.sidewall = 0.46f; break;
    case Archetype::Suv: s.sidewall = 0.44f; break;
    case Archetype::Van:
    case Archetype::Rally: s.sidewall = 0.4f; break;
    case Archetype::Hatchback: s.sidewall = 0.36f; break;
    case Archetype::Convertible: s.sidewall = 0.32f; break;
    case Archetype::Coupe:
    case Archetype::Muscle: s.sidewall = 0.3f; break;
    case Archetype::Roadster: s.sidewall = 0.28f; break;
    case Archetype::Supercar: s.sidewall = 0.24f; break;
    default: break;
  }
  return s;
}

// The match is exact and case-sensitive. A null `out` merely tests the name, and on failure `out`
// is left untouched.
bool CarBodyShape::ParseArchetype(const std::string& name, Archetype* out) {
  for (const auto& n : kNames)
    if (name == n.name) {
      if (out) *out = n.archetype;
      return true;
    }
  return false;
}

const char* CarBodyShape::FamilyLabel(Archetype a) {
  for (const auto& n : kNames)
    if (n.archetype == a) return n.label;
  return "";
}

const char* CarBodyShape::ArchetypeName(Archetype a) {
  for (const auto& n : kNames)
    if (n.archetype == a) return n.name;
  return "sedan";
}

CarBodyShape CarBodyShape::FromJson(const nlohmann::json& body) {
  CarBodyShape s;
  if (!body.is_object()) {
    Log::Warning("Car body: expected an object of body numbers; using a sedan");
    return s;
  }
  if (auto it = body.find("archetype"); it != body.end()) {
    Archetype a;
    if (it->is_string() && ParseArchetype(it->get<std::string>(), &a)) s = ForArchetype(a);
    else Log::Warning("Car body: unknown archetype " + it->dump() + "; using a sedan");
  }
  struct Field {
    const char* key;
    float* value;
  };
  const Field fields[] = {
      {"length", &s.length},           {"width", &s.width},
      {"height", &s.height},           {"wheelBase", &s.wheelBase},
      {"wheelRadius", &s.wheelRadius}, {"groundClearance", &s.groundClearance},
      {"beltLine", &s.beltLine},       {"cabinStart", &s.cabinStart},
      {"cabinEnd", &s.cabinEnd},       {"roofStart", &s.roofStart},
      {"roofEnd", &s.roofEnd},         {"noseDrop", &s.noseDrop},
      {"tailDrop", &s.tailDrop},       {"roofTaper", &s.roofTaper},
      {"shoulder", &s.shoulder},       {"fenderFlare", &s.fenderFlare},
      {"spoiler", &s.spoiler},         {"grade", &s.grade},
      {"tyreWidth", &s.tyreWidth},     {"sidewall", &s.sidewall},
  };
  for (const Field& f : fields) {
    auto it = body.find(f.key);
    if (it == body.end()) continue;
    if (it->is_number()) *f.value = it->get<float>();
    else Log::Warning(std::string("Car body: \"") + f.key + "\" is not a number; kept the default");
  }
  for (auto [key, value] : {std::pair<const char*, int*>{"lights", &s.lights}, {"grille", &s.grille}, {"mirrors", &s.mirrors}}) {
    auto it = body.find(key);
    if (it == body.end()) continue;
    if (it->is_number_integer()) *value = it->get<int>();
    else Log::Warning(std::string("Car body: \"") + key + "\" is not a whole number; kept the default");
  }
  for (auto [key, flag] : {std::pair<const char*, bool*>{"openTop", &s.openTop}, {"bed", &s.bed}}) {
    auto it = body.find(key);
    if (it == body.end()) continue;
    if (it->is_boolean()) *flag = it->get<bool>();
    else Log::Warning(std::string("Car body: \"") + key + "\" is not true or false; kept the default");
  }
  s.Clamp();
  return s;
}

void CarBodyShape::Clamp() {
  const CarBodyShape d = ForArchetype(archetype);
  length = Fix(length, 2.5f, 7.0f, d.length);
  width = Fix(width, 1.2f, 2.6f, d.width);
  height = Fix(height, 0.9f, 3.0f, d.height);
  wheelRadius = Fix(wheelRadius, 0.2f, std::min({0.6f, height * 0.4f, length / 6.0f}), d.wheelRadius);
  // Both axles under the body, with room for the tyres in front and behind.
  wheelBase = Fix(wheelBase, std::max(wheelRadius * 3.0f, length * 0.4f), length - wheelRadius * 2.4f, d.wheelBase);
  groundClearance = Fix(groundClearance, 0.05f, std::min(0.5f, height * 0.3f), d.groundClearance);
  beltLine = Fix(beltLine, 0.3f, 0.8f, d.beltLine);
  cabinStart = Fix(cabinStart, 0.05f, 0.6f, d.cabinStart);
  cabinEnd = Fix(cabinEnd, cabinStart + 0.15f, 1.0f, d.cabinEnd);
  roofStart = Fix(roofStart, cabinStart + 0.02f, cabinEnd - 0.04f, d.roofStart);
  roofEnd = Fix(roofEnd, roofStart + 0.02f, cabinEnd - 0.01f, d.roofEnd);
  noseDrop = Fix(noseDrop, 0.0f, 1.0f, d.noseDrop);
  tailDrop = Fix(tailDrop, 0.0f, 1.0f, d.tailDrop);
  roofTaper = Fix(roofTaper, 0.0f, width * 0.2f, d.roofTaper);
  shoulder = Fix(shoulder, 0.0f, 0.2f, d.shoulder);
  fenderFlare = Fix(fenderFlare, 0.0f, 0.12f, d.fenderFlare);
  spoiler = Fix(spoiler, 0.0f, 0.5f, d.spoiler);
  grade = Fix(grade, 0.0f, 1.0f, 0.0f);
  tyreWidth = Fix(tyreWidth, 0.8f, 1.4f, d.tyreWidth);
  sidewall = Fix(sidewall, 0.15f, 0.55f, d.sidewall);
  lights = std::clamp(lights, 0, 3);
  grille = std::clamp(grille, 0, 3);
  mirrors = std::clamp(mirrors, 0, 2);
}

}  // namespace pl
