#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"
#include "platform/vehicle/VehicleSetup.h"

namespace pl {

class Engine;
class GameObject;
class Transform;

// The cars of the driving scenes: per catalogue car, a car of the vehicle package with the
// car's set-up, wearing the garage's model of it ("ColorBody" body, wheel set 0 until the
// wheel fitter changes it). Templates are prefabs named "<garage name>_Drive".
class DrivingCars {
 public:
  static constexpr const char* kCollection = "DrivingCars";

  // One car's look and set-up, made but not yet hung on a car.
  struct Body {
    GameObject* model = nullptr;  // the garage model, wheels still on its own mounts
    VehicleSetup setup;  // catalogue numbers over the base, wheels and body fitted to the model
    std::array<Transform*, 4> wheels{};  // visible wheels FL, FR, RL, RR (null when the model has none)
    float wheelSize = 0.66f;  // uniform scale that gives a wheel set this car's tyre size
    // Gives the wheel sets fitted on the road the family's tyre profile, as in the garage.
    std::function<void(const std::array<Ref<GameObject>, 4>&)> reshapeWheels;
    Vec3 mountScale{1.0f};    // the model's wheel mounts' scale: the family's tyre width
  };

  // Registers a template per car of the engine's catalogue, over the base set-up; false (and
  // an error line) without a catalogue.
  static bool Register(Engine& engine, const VehicleSetup& base);
  // The templates in car id order.
  static std::vector<Prefab> Templates(Engine& engine);

  // The model and fitted set-up of car `carId`; nullopt for an id the catalogue lacks.
  static std::optional<Body> MakeBody(Engine& engine, int carId);
  // Puts the model under `root`, without the garage's own behaviours, and each visible wheel on
  // its mount (FL, FR, RL, RR), which follows the wheel collider.
  static void Mount(Engine& engine, const Body& body, Transform* root, const std::array<Transform*, 4>& mounts);
  // Gives the car its sounds, with the voice of catalogue car `carId`'s kind.
  static void AddSound(Engine& engine, GameObject* car, int carId);
  // Car `carId`'s garage model as a ghost: see-through, casting no shadow, with no behaviours
  // and no colliders, named `name`. Null for an id the catalogue lacks.
  static GameObject* GhostModel(Engine& engine, int carId, const std::string& name);
};

}  // namespace pl
