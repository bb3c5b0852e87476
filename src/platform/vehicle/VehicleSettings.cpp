#include "platform/vehicle/VehicleSettings.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"
#include "platform/store/SettingsStore.h"

namespace pl {
namespace {
const char* kResource = "VehicleSettings";
}

bool VehicleSettings::SetBehavior(int index) {
  if (index < 0 || index >= kPresetCount) return false;
  behaviorType = index;
  return true;
}

int VehicleSettings::steeringMode() const {
  if (useSteeringWheelForSteering) return 2;
  return useAccelerometerForSteering ? 1 : 0;
}

bool VehicleSettings::SetSteeringMode(int mode) {
  if (mode < 0 || mode > 2) return false;
  useAccelerometerForSteering = mode == 1;
  useSteeringWheelForSteering = mode == 2;
  return true;
}

const BehaviorPreset& VehicleSettings::preset() const {
  // Static, because the function returns a reference that must stay valid after it ends.
  static const BehaviorPreset neutral;
  // Checks against the list as loaded, not kPresetCount: JSON without "presets" leaves it empty,
  // so even behaviorType 0 gives neutral.
  if (behaviorType < 0 || behaviorType >= static_cast<int>(presets.size())) return neutral;
  return presets[behaviorType];
}

VehicleSettings& VehicleSettings::Of(Engine& engine) {
  // Read by the cars, cameras and controls every frame: the answer stands until the engine's
  // resources change.
  thread_local const Resources* known = nullptr;
  thread_local uint64_t knownVersion = 0;
  thread_local VehicleSettings* settings = nullptr;
  Resources& resources = engine.resources();
  if (settings && known == &resources && knownVersion == resources.version()) return *settings;
  auto s = resources.Load<VehicleSettings>(kResource);
  if (!s) {
    Log::Warning("Vehicle settings were not installed; cars drive with neutral settings (load data/vehicle/settings.json)");
    s = std::make_shared<VehicleSettings>();
    resources.Add<VehicleSettings>("", kResource, s);
  }
  known = &resources;
  knownVersion = resources.version();
  settings = s.get();
  return *s;
}

void VehicleSettings::Install(Engine& engine, std::shared_ptr<VehicleSettings> settings) {
  SettingsStore* store = engine.Service<SettingsStore>();
  if (settings && store && store->HasKey(kSteeringModeKey) && !settings->SetSteeringMode(store->GetInt(kSteeringModeKey)))
    Log::Warning("The stored steering mode " + std::to_string(store->GetInt(kSteeringModeKey)) +
                 " is none of 0 to 2; steering as the game data says");
  engine.resources().Add<VehicleSettings>("", kResource, std::move(settings));
}

std::optional<VehicleSettings> VehicleSettings::FromJsonText(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<VehicleSettings> {
    if (error) *error = why;
    return std::nullopt;
  };
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("the settings must be a JSON object");
  VehicleSettings s;
  std::string bad;
  auto num = [&](const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_number()) out = it->get<float>();
    else if (bad.empty()) bad = std::string("\"") + key + "\" must be a number";
  };
  auto flag = [&](const char* key, bool& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_boolean()) out = it->get<bool>();
    else if (bad.empty()) bad = std::string("\"") + key + "\" must be true or false";
  };
  if (auto it = j.find("behaviorType"); it != j.end()) {
    if (!it->is_number_integer() || !s.SetBehavior(it->get<int>())) bad = "\"behaviorType\" must be 0 to 5";
  }
  flag("useAccelerometerForSteering", s.useAccelerometerForSteering);
  flag("useSteeringWheelForSteering", s.useSteeringWheelForSteering);
  num("keyboardSteerSpeed", s.keyboardSteerSpeed);
  num("tiltSensitivity", s.tiltSensitivity);
  num("steeringWheelMaxAngle", s.steeringWheelMaxAngle);
  num("chaseDistance", s.chaseDistance);
  num("chaseHeight", s.chaseHeight);
  num("chaseDamping", s.chaseDamping);
  num("chaseLookHeight", s.chaseLookHeight);
  num("chaseFarScale", s.chaseFarScale);
  num("recoverySeconds", s.recoverySeconds);
  num("recoveryFallDepth", s.recoveryFallDepth);
  num("recoveryBackOff", s.recoveryBackOff);
  if (auto it = j.find("presets"); it != j.end()) {
    if (!it->is_array() || it->size() != kPresetCount) return fail("\"presets\" must list six presets");
    for (const auto& p : *it) {
      if (!p.is_object()) return fail("each preset must be a JSON object");
      BehaviorPreset b;
      b.name = p.value("name", std::string());
      auto f = [&](const char* key, float& out) {
        auto v = p.find(key);
        if (v == p.end()) return;
        if (v->is_number()) out = v->get<float>();
        else if (bad.empty()) bad = std::string("preset \"") + key + "\" must be a number";
      };
      f("gripMultiplier", b.gripMultiplier);
      f("rearGripMultiplier", b.rearGripMultiplier);
      f("steerHelperMultiplier", b.steerHelperMultiplier);
      f("steerAngleMultiplier", b.steerAngleMultiplier);
      f("angularDragMultiplier", b.angularDragMultiplier);
      s.presets.push_back(b);
    }
  }
  if (!bad.empty()) return fail(bad);
  return s;
}

std::optional<VehicleSettings> VehicleSettings::LoadFile(const std::filesystem::path& path) {
  return LoadJsonFile<VehicleSettings>(
      path, &FromJsonText, "Vehicle settings " + path.string() + " could not be opened; check the data folder",
      [&](const std::string& error) { return "Vehicle settings " + path.string() + ": " + error; });
}

}  // namespace pl
