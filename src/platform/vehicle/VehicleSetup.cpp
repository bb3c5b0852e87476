/*
 * Reads a car's set-up from JSON as changes laid over a base record. LoadFile opens and parses the
 * file, then FromJson copies the base and passes each known key through a Reader, which checks the
 * type before writing. Absent keys keep the base value and unknown keys are ignored. One bad
 * member rejects the whole record, and LoadFile logs the reason that FromJson returns.
 */
#include "platform/vehicle/VehicleSetup.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pl {
namespace {

// Typed access to one JSON object with a shared error. It keeps a reference, so the JSON must
// outlive the reader. Its methods leave the output untouched when a key is absent or has the wrong
// type.
struct Reader {
  const nlohmann::json& j;
  std::string error;

  bool ok() const { return error.empty(); }
  void Fail(const std::string& key, const char* want) {
    // Only the first failure is kept, so with a bad "mass" and a bad "drag" the message names
    // "mass", which is read first.
    if (error.empty()) error = "\"" + key + "\" must be " + want;
  }
  void Num(const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    // Integers count as numbers too, so both 1200 and 1200.5 are accepted for a float member.
    if (!it->is_number()) return Fail(key, "a number");
    out = it->get<float>();
  }
  void Bool(const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_boolean()) return Fail(key, "true or false");
    out = it->get<bool>();
  }
  static bool IsVec3(const nlohmann::json& v) {
    return v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number();
  }
  void Vec(const char* key, Vec3& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!IsVec3(*it)) return Fail(key, "an array of three numbers");
    out = Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
  }
};

}  // namespace

std::optional<VehicleSetup> VehicleSetup::FromJson(const nlohmann::json& json, const VehicleSetup& base,
                                                   std::string* error) {
  if (!json.is_object()) {
    if (error) *error = "a vehicle set-up must be a JSON object";
    return std::nullopt;
  }
  // Works on a copy, so the caller's base stays unchanged even when a later member fails.
  VehicleSetup s = base;
  Reader r{json, {}};
  r.Num("mass", s.mass);
  r.Vec("centerOfMass", s.centerOfMass);
  r.Num("drag", s.drag);
  r.Num("angularDrag", s.angularDrag);
  r.Vec("bodySize", s.bodySize);
  r.Vec("bodyCenter", s.bodyCenter);
  const char* mounts[] = {"frontLeft", "frontRight", "rearLeft", "rearRight"};
  for (int i = 0; i < 4; ++i) r.Vec(mounts[i], s.wheelMounts[i]);
  r.Num("wheelRadius", s.wheelRadius);
  r.Num("suspensionDistance", s.suspensionDistance);
  r.Num("suspensionStiffness", s.suspensionStiffness);
  r.Num("compressionDamping", s.compressionDamping);
  r.Num("relaxationDamping", s.relaxationDamping);
  r.Num("maxSuspensionForce", s.maxSuspensionForce);
  r.Num("frictionSlip", s.frictionSlip);
  r.Num("rollInfluence", s.rollInfluence);
  if (auto it = json.find("drive"); it != json.end()) {
    // A value that is not a string becomes empty text, which matches no name below and so ends in
    // the same failure as a misspelt one.
    std::string d = it->is_string() ? it->get<std::string>() : "";
    if (d == "front") s.drive = DriveWheels::Front;
    else if (d == "rear") s.drive = DriveWheels::Rear;
    else if (d == "all") s.drive = DriveWheels::All;
    else r.Fail("drive", "\"front\", \"rear\" or \"all\"");
  }
  r.Num("engineTorque", s.engineTorque);
  r.Num("minEngineRPM", s.minEngineRPM);
  r.Num("maxEngineRPM", s.maxEngineRPM);
  r.Num("shiftUpRPM", s.shiftUpRPM);
  r.Num("shiftDownRPM", s.shiftDownRPM);
  if (auto it = json.find("gearRatios"); it != json.end()) {
    // Eight is the size of the gearRatios array, so this limit keeps the copy below within bounds.
    // An empty list is refused, so a list that is read gives at least one gear.
    bool good = it->is_array() && !it->empty() && it->size() <= 8;
    // Once good is false, the && stops before get is called, so a non-numeric entry is never
    // converted.
    for (const auto& g : *it) good = good && g.is_number() && g.get<float>() > 0.0f;
    if (!good) r.Fail("gearRatios", "an array of one to eight positive numbers");
    else {
      // Ratios beyond the new count stay as the base had them: five ratios over a six-gear base
      // set gearCount to 5 and leave gearRatios[5] unchanged. Readers must therefore stop at
      // gearCount.
      s.gearCount = static_cast<int>(it->size());
      for (int i = 0; i < s.gearCount; ++i) s.gearRatios[i] = (*it)[i].get<float>();
    }
  }
  r.Num("reverseRatio", s.reverseRatio);
  r.Num("finalDriveRatio", s.finalDriveRatio);
  r.Num("shiftDelay", s.shiftDelay);
  r.Num("maxSpeed", s.maxSpeed);
  r.Num("maxReverseSpeed", s.maxReverseSpeed);
  r.Num("brakeTorque", s.brakeTorque);
  r.Num("handbrakeTorque", s.handbrakeTorque);
  r.Num("maxSteerAngle", s.maxSteerAngle);
  r.Num("highSpeedSteerAngle", s.highSpeedSteerAngle);
  r.Num("steerHelperLinearVelStrength", s.steerHelperLinearVelStrength);
  r.Num("steerHelperRate", s.steerHelperRate);
  r.Bool("useNitro", s.useNitro);
  r.Num("nitroAmount", s.nitroAmount);
  r.Num("nitroConsumption", s.nitroConsumption);
  r.Num("nitroTorqueMultiplier", s.nitroTorqueMultiplier);
  r.Num("nitroSpeedBonus", s.nitroSpeedBonus);
  // Checked once after every key has been tried, since the Reader's methods report failure only
  // through its error text.
  if (!r.ok()) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return s;
}

std::optional<VehicleSetup> VehicleSetup::LoadFile(const std::filesystem::path& path, const VehicleSetup& base) {
  std::ifstream in(path);
  if (!in) {
    Log::Error("Vehicle set-up " + path.string() + " could not be opened; check the data folder");
    return std::nullopt;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("Vehicle set-up " + path.string() + " is not valid JSON");
    return std::nullopt;
  }
  std::string error;
  auto s = FromJson(j, base, &error);
  if (!s) Log::Error("Vehicle set-up " + path.string() + ": " + error);
  return s;
}

}  // namespace pl

namespace pl {
// Starts from a default record, so members the file leaves out stay at their defaults, mostly
// zero, with rear drive.
std::optional<VehicleSetup> VehicleSetup::LoadFile(const std::filesystem::path& path) { return LoadFile(path, VehicleSetup{}); }
}  // namespace pl
