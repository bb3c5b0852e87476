#include "content/maps/ShowcaseCar.h"

#include <cmath>
#include <string>

#include "content/maps/MapShapes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/graphics/Camera.h"
#include "racing/CarDashboard.h"

namespace pl {
namespace {

constexpr Color kPaint{0.82f, 0.1f, 0.12f, 1};
constexpr Color kDark{0.07f, 0.07f, 0.08f, 1};
constexpr Color kTrim{0.75f, 0.76f, 0.78f, 1};

// Angles are in degrees. Children inherit the pivot's rotation, so turning it swings the whole
// part while each child keeps its own tilt.
Transform* Pivot(Engine& e, const char* name, Transform* parent, Vec3 at, Vec3 eulers) {
  Transform* t = e.CreateObject(name, parent)->transform();
  t->localPosition = at;
  t->SetLocalEulerAngles(eulers);
  return t;
}

// A wheel on a pivot that can steer; the tyre's axle runs along x.
Transform* Wheel(Engine& e, const char* name, Transform* parent, Vec3 at) {
  // The pivot itself stays unrotated and the 90 degree tilt goes on the meshes, so steering can
  // set the pivot's angles without undoing the tilt. The rim is 0.3 wide against the tyre's 0.28,
  // so it shows 0.01 on each side.
  Transform* pivot = Pivot(e, name, parent, at, Vec3(0.0f));
  GameObject* tyre = MapShapes::Solid(e, "Tyre", pivot, Mesh::Kind::Cylinder, kDark, Vec3(0.0f), {0.7f, 0.28f, 0.7f});
  tyre->transform()->SetLocalEulerAngles({0, 0, 90});
  GameObject* rim = MapShapes::Solid(e, "Rim", pivot, Mesh::Kind::Cylinder, kTrim, Vec3(0.0f), {0.44f, 0.3f, 0.44f});
  rim->transform()->SetLocalEulerAngles({0, 0, 90});
  return pivot;
}

// A round gauge facing the driver, with its needle on a pivot turning about the gauge's axis.
Transform* Gauge(Engine& e, const char* needleName, Transform* parent, Vec3 at, float startAngle) {
  GameObject* face = MapShapes::Solid(e, std::string(needleName) + "Face", parent, Mesh::Kind::Cylinder,
                                      {0.92f, 0.92f, 0.88f, 1}, at, {0.22f, 0.02f, 0.22f});
  face->transform()->SetLocalEulerAngles({90, 0, 0});
  // The needle is a sibling of the face, not a child, or it would inherit the face's 90 degree
  // tilt. It sits 0.02 nearer the driver, clear of the face's front at 0.01. The hand is 0.1 long
  // and shifted up by 0.05, so it turns about its foot and not its middle.
  Transform* needle = Pivot(e, needleName, parent, at + Vec3(0, 0, -0.02f), {0, 0, startAngle});
  MapShapes::Solid(e, "Hand", needle, Mesh::Kind::Box, {0.9f, 0.1f, 0.05f, 1}, {0, 0.05f, 0}, {0.012f, 0.1f, 0.01f}, true);
  return needle;
}

}  // namespace

CarDashboard* ShowcaseCar::Build(Engine& e, Vec3 at, float heading) {
  GameObject* pad = MapShapes::Solid(e, "ShowcasePad", nullptr, Mesh::Kind::Cylinder, {0.42f, 0.43f, 0.46f, 1},
                                     at + Vec3(0, 0.1f, 0), {9.0f, 0.2f, 9.0f});
  pad->transform()->SetLocalEulerAngles({0, heading, 0});

  GameObject* car = e.CreateObject("ShowcaseCar");
  car->transform()->localPosition = at + Vec3(0, 0.2f, 0);
  car->transform()->SetLocalEulerAngles({0, heading, 0});
  Transform* t = car->transform();
  MapShapes::Block(car, {1.9f, 1.2f, 4.4f}, {0, 0.7f, 0});

  MapShapes::Solid(e, "Body", t, Mesh::Kind::Box, kPaint, {0, 0.6f, 0}, {1.8f, 0.5f, 4.2f});
  MapShapes::Solid(e, "Bonnet", t, Mesh::Kind::Box, kPaint, {0, 0.92f, 1.45f}, {1.72f, 0.2f, 1.3f});
  MapShapes::Solid(e, "Deck", t, Mesh::Kind::Box, kPaint, {0, 0.92f, -1.5f}, {1.72f, 0.2f, 1.2f});
  for (float side : {-0.86f, 0.86f})
    MapShapes::Solid(e, side < 0 ? "DoorL" : "DoorR", t, Mesh::Kind::Box, kPaint, {side, 1.0f, -0.1f}, {0.08f, 0.35f, 1.8f});
  for (float side : {-0.4f, 0.4f}) {
    MapShapes::Solid(e, "Seat", t, Mesh::Kind::Box, {0.2f, 0.16f, 0.13f, 1}, {side, 0.95f, -0.45f}, {0.55f, 0.2f, 0.55f});
    MapShapes::Solid(e, "SeatBack", t, Mesh::Kind::Box, {0.2f, 0.16f, 0.13f, 1}, {side, 1.25f, -0.75f}, {0.55f, 0.6f, 0.12f});
  }
  GameObject* screen = MapShapes::Solid(e, "Windscreen", t, Mesh::Kind::Box, {0.6f, 0.75f, 0.85f, 1}, {0, 1.3f, 0.78f},
                                        {1.6f, 0.5f, 0.04f});
  screen->transform()->SetLocalEulerAngles({-25, 0, 0});
  MapShapes::Solid(e, "Dashboard", t, Mesh::Kind::Box, kDark, {0, 1.08f, 0.6f}, {1.6f, 0.22f, 0.3f});

  auto* dash = car->AddComponent<CarDashboard>();
  dash->speedNeedle = Gauge(e, "SpeedNeedle", t, {-0.56f, 1.1f, 0.44f}, 40);
  dash->speedNeedleRange = {40, 300};
  dash->rpmNeedle = Gauge(e, "RpmNeedle", t, {-0.24f, 1.1f, 0.44f}, 40);
  dash->rpmNeedleRange = {40, 280};

  // A rim of short pieces round the column, so the gauges show through it.
  Transform* steering = Pivot(e, "SteeringWheel", t, {-0.4f, 1.0f, 0.22f}, {340, 0, 0});
  for (int i = 0; i < 14; ++i) {
    float a = glm::radians(360.0f / 14.0f * i);
    GameObject* piece = MapShapes::Solid(e, "WheelRim", steering, Mesh::Kind::Box, kDark,
                                         {0.16f * std::cos(a), 0.16f * std::sin(a), 0}, {0.08f, 0.028f, 0.028f});
    piece->transform()->SetLocalEulerAngles({0, 0, 360.0f / 14.0f * i + 90.0f});
  }
  MapShapes::Solid(e, "Spoke", steering, Mesh::Kind::Box, kTrim, Vec3(0.0f), {0.3f, 0.03f, 0.02f});
  MapShapes::Solid(e, "Hub", steering, Mesh::Kind::Box, kDark, Vec3(0.0f), {0.06f, 0.06f, 0.04f});
  dash->steeringWheel = steering;
  dash->frontLeftWheel = Wheel(e, "FL", t, {-0.86f, 0.35f, 1.35f});
  dash->frontRightWheel = Wheel(e, "FR", t, {0.86f, 0.35f, 1.35f});
  Wheel(e, "RL", t, {-0.86f, 0.35f, -1.35f});
  Wheel(e, "RR", t, {0.86f, 0.35f, -1.35f});

  GameObject* front = e.CreateObject("FrontLights", t);
  for (float side : {-0.6f, 0.6f})
    MapShapes::Solid(e, "HeadLight", front->transform(), Mesh::Kind::Box, {1.0f, 0.97f, 0.85f, 1}, {side, 0.75f, 2.11f},
                     {0.35f, 0.14f, 0.04f}, true);
  GameObject* beam = e.CreateObject("Beam", front->transform());
  beam->transform()->localPosition = {0, 0.9f, 3.2f};
  auto* light = beam->AddComponent<Light>();
  light->type = Light::Type::Point;
  light->intensity = 2.0f;
  light->shadows = false;
  dash->frontLightEffects = front;

  GameObject* brake = e.CreateObject("BrakeLights", t);
  for (float side : {-0.65f, 0.65f})
    MapShapes::Solid(e, "BrakeLight", brake->transform(), Mesh::Kind::Box, {1.0f, 0.05f, 0.05f, 1}, {side, 0.8f, -2.11f},
                     {0.3f, 0.12f, 0.04f}, true);
  dash->brakeEffects = brake;

  GameObject* reverse = e.CreateObject("ReverseLights", t);
  for (float side : {-0.35f, 0.35f})
    MapShapes::Solid(e, "ReverseLight", reverse->transform(), Mesh::Kind::Box, {1, 1, 1, 1}, {side, 0.8f, -2.11f},
                     {0.12f, 0.1f, 0.04f}, true);
  reverse->SetActive(false);
  dash->reverseEffect = reverse;
  return dash;
}

}  // namespace pl
