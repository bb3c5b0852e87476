#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Color.h"

namespace pl {

// One car of data/cars.json. Its index in the catalogue is its car id.
struct CarSpec {
  // Tuning of the vehicle package's car controller for this car.
  struct Setup {
    float mass = 1300.0f;                 // kg
    float engineTorque = 250.0f;          // N m at the wheels' drive
    float brakeTorque = 2500.0f;          // N m per wheel
    float maxSteerAngle = 35.0f;          // degrees at rest
    float highSpeedSteerAngle = 10.0f;    // degrees at top speed
    float steerHelper = 0.3f;             // 0..1, steering assistance against the velocity
    float tractionHelper = 0.2f;          // 0..1
    float downforce = 10.0f;              // N per km/h
    float centerOfMassHeight = -0.15f;    // m, relative to the body's centre
    float suspensionDistance = 0.15f;     // m
    float suspensionSpring = 35000.0f;    // N/m
    float suspensionDamper = 3000.0f;     // N s/m
    float grip = 1.0f;                    // tyre friction factor
    int gearCount = 5;
  };

  std::string name;
  int price = 0;      // money units
  int top_speed = 0;  // km/h, shown and the controller's maximum speed
  int whp = 0;        // horsepower, shown
  // The body's colour in the catalogue; the player's paint is kept in the saved progress.
  Color color{0.8f, 0.8f, 0.8f, 1.0f};
  // Body shape numbers, as the car model builder reads them ("archetype", "length", ...).
  nlohmann::json body = nlohmann::json::object();
  Setup setup;
};

}  // namespace pl
