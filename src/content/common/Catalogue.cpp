/*
 * Turns the two JSON catalogue files into lists of cars and wheel sets. Loading reads each file as
 * text, parsing takes out its array, and an entry reader copies the fields one by one over
 * defaults that are already in place. Bad data is logged and passed over instead of stopping the
 * load. An entry's position is its id, so both parsers add a list element before they look at the
 * entry's content.
 */
#include "content/common/Catalogue.h"

#include <limits>
#include <optional>
#include <type_traits>

#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace pl {
namespace {

using nlohmann::json;

// Reads the fields of one entry, logging each one that is unusable.
class EntryReader {
 public:
  // Keeps a reference to the entry but its own copy of the location text, so the JSON entry must
  // outlive the reader.
  EntryReader(const json& entry, std::string where) : entry_(entry), where_(std::move(where)) {}

  template <typename T>
  void Number(const char* field, T& out, bool required) {
    auto it = entry_.find(field);
    if (it == entry_.end()) {
      if (required) Bad(field, "is missing");
      return;
    }
    if (!it->is_number()) return Bad(field, "is not a number");
    if constexpr (std::is_integral_v<T>) {
      double value = it->get<double>();
      // Checked as a double before the cast, because converting an out-of-range double to an
      // integer is undefined. With a 32-bit int, 3000000000 is refused and the default stays,
      // while 199.9 passes and is cut to 199.
      if (!(value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()))
        return Bad(field, "is out of range");
      out = static_cast<T>(value);
    } else {
      out = it->get<T>();
    }
  }

  void Text(const char* field, std::string& out) {
    auto it = entry_.find(field);
    // Text is always required, unlike the other kinds of field, so a missing name is logged and
    // the caller's "Car3" style default stays.
    if (it == entry_.end() || !it->is_string()) return Bad(field, "is missing or not a string");
    out = it->get<std::string>();
  }

  void Colour(const char* field, Color& out) {
    auto it = entry_.find(field);
    if (it == entry_.end()) return;
    if (!it->is_array() || (it->size() != 3 && it->size() != 4)) return Bad(field, "is not [r, g, b] or [r, g, b, a]");
    // All channels are checked before the colour is written, so a bad one can't leave it half
    // changed. Three channels give an alpha of 1.
    for (const auto& channel : *it)
      if (!channel.is_number()) return Bad(field, "has a channel that is not a number");
    out = Color((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                it->size() == 4 ? (*it)[3].get<float>() : 1.0f);
  }

  // Returns a pointer into the entry, or null when the field is absent or unusable; only the
  // unusable case is logged. Callers copy the object, since the entry goes away with the parsed
  // list.
  const json* Object(const char* field) {
    auto it = entry_.find(field);
    if (it == entry_.end()) return nullptr;
    if (!it->is_object()) {
      Bad(field, "is not an object");
      return nullptr;
    }
    return &*it;
  }

 private:
  // The message promises the default, so each reader has to call this before it writes to its
  // output.
  void Bad(const char* field, const char* why) {
    Log::Error(where_ + ": \"" + field + "\" " + why + "; its default is used. Fix the catalogue entry");
  }

  const json& entry_;
  std::string where_;
};

// The array under `key` of a catalogue document, or nullopt with an error line.
std::optional<json> Entries(std::string_view text, const char* key, const std::string& source) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which is not
  // an object and so takes the same error path as a wrong layout.
  json document = json::parse(text, nullptr, false);
  if (!document.is_object() || !document.contains(key) || !(*document.find(key)).is_array()) {
    Log::Error(source + " is not a JSON object with a \"" + std::string(key) + "\" array; the catalogue is empty");
    return std::nullopt;
  }
  return document[key];
}

void CheckId(EntryReader& reader, const json& entry, int index, const std::string& where) {
  // Starts as the position, so an unusable id logs its own error without a second warning about a
  // mismatch. The third entry with "id": 5 draws the warning and stays 2.
  int id = index;
  if (!entry.contains("id")) return;
  reader.Number("id", id, false);
  if (id != index)
    Log::Warning(where + " says id " + std::to_string(id) + "; ids are the position in the list, so it is " +
                 std::to_string(index));
}

}  // namespace

std::vector<CarEntry> Catalogue::ParseCars(std::string_view text, const std::string& source) {
  std::vector<CarEntry> cars;
  auto entries = Entries(text, "cars", source);
  if (!entries) return cars;
  for (const json& entry : *entries) {
    int index = static_cast<int>(cars.size());
    std::string where = source + " car " + std::to_string(index);
    // The index was taken before this line, so it equals the new element's position. Adding the
    // element ahead of the checks keeps later ids steady: in [car, 7, car] the last one is still
    // car 2. The reference holds for this pass only, as the next addition may move the vector's
    // storage.
    CarEntry& car = cars.emplace_back();
    car.name = "Car" + std::to_string(index);
    if (!entry.is_object()) {
      Log::Error(where + " is not an object; it keeps its place with default values");
      continue;
    }
    EntryReader reader(entry, where);
    CheckId(reader, entry, index, where);
    reader.Text("name", car.name);
    reader.Number("price", car.price, true);
    reader.Number("top_speed", car.top_speed, true);
    reader.Number("whp", car.whp, true);
    reader.Colour("color", car.color);
    if (const json* body = reader.Object("body")) car.body = *body;
    if (const json* setup = reader.Object("setup")) car.setup = *setup;
  }
  return cars;
}

std::vector<WheelEntry> Catalogue::ParseWheels(std::string_view text, const std::string& source) {
  std::vector<WheelEntry> wheels;
  auto entries = Entries(text, "wheels", source);
  if (!entries) return wheels;
  for (const json& entry : *entries) {
    int index = static_cast<int>(wheels.size());
    std::string where = source + " wheel set " + std::to_string(index);
    WheelEntry& wheel = wheels.emplace_back();
    wheel.name = "Wheel" + std::to_string(index);
    // Set before the object check, so even an unusable entry has its own position as its rim
    // number.
    wheel.rim = index;
    if (!entry.is_object()) {
      Log::Error(where + " is not an object; it keeps its place with default values");
      continue;
    }
    EntryReader reader(entry, where);
    CheckId(reader, entry, index, where);
    reader.Text("name", wheel.name);
    reader.Number("rim", wheel.rim, false);
    reader.Colour("color", wheel.color);
    // Keeps the whole entry, name and colour included, where a car keeps only its "body" and
    // "setup" objects.
    wheel.style = entry;
  }
  return wheels;
}

// The files are handled separately, so losing one still leaves the other's list filled.
Catalogue Catalogue::Load(const std::filesystem::path& dataDir) {
  Catalogue catalogue;
  auto cars = dataDir / "cars.json";
  if (auto text = ReadTextFile(cars)) {
    catalogue.cars = ParseCars(*text, cars.string());
  } else {
    Log::Error("Cannot read " + cars.string() + "; the garage has no cars");
  }
  auto wheels = dataDir / "wheels.json";
  if (auto text = ReadTextFile(wheels)) {
    catalogue.wheels = ParseWheels(*text, wheels.string());
  } else {
    Log::Error("Cannot read " + wheels.string() + "; the wheel shop has no wheels");
  }
  return catalogue;
}

}  // namespace pl
