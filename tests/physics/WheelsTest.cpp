#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PhysicsFixture.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"

namespace pl::testing {
namespace {

using Wheels = PhysicsFixture;

TEST_F(Wheels, CarSettlesOnItsSuspensionWithTheWheelsOnTheGround) {
  Ground();
  Rigidbody* car = Car("Car", {0, 0.5f, 0});
  Steps(100);
  for (WheelCollider* w : car->wheels()) {
    EXPECT_TRUE(w->isGrounded());
    Vec3 pos;
    Quat rot;
    w->GetWorldPose(pos, rot);
    // A wheel standing on the plane has its centre one radius, 0.34 m, above it.
    EXPECT_NEAR(pos.y, w->radius, 0.02f);
  }
  EXPECT_LT(glm::length(car->velocity()), 0.05f);
}

// The wheel rays leave a height grid out once they have hit something above its land there; where
// the land rises through a road slab inside a cell, the wheel over it stands on the land.
TEST_F(Wheels, AWheelStandsOnWhicheverOfTheRoadAndTheLandIsHigher) {
  GameObject* land = engine.CreateObject("Land");
  land->transform()->localPosition = {-3, 0, -3};
  // One 6 m cell whose far right corner is 0.6 m up: the land there is 0.6 x the smaller of the
  // two fractions across the cell.
  land->AddComponent<HeightfieldCollider>()->SetHeights(2, 2, 6.0f, {0, 0, 0, 0.6f});
  Box("Road", {0, 0.15f, 0}, {8, 0.3f, 8});
  Rigidbody* car = Car("Car", {0, 0.9f, 0});
  Steps(100);
  for (const char* name : {"FL", "FR", "RL", "RR"}) {
    SCOPED_TRACE(name);
    WheelCollider* w = Wheel(car, name);
    ASSERT_TRUE(w->isGrounded());
    Vec3 p = w->contactPoint();
    float landHeight = 0.6f * std::min((p.x + 3) / 6, (p.z + 3) / 6);
    EXPECT_NEAR(p.y, std::max(landHeight, 0.3f), 2e-3f);
  }
  EXPECT_GT(Wheel(car, "FR")->contactPoint().y, 0.35f) << "the land, not the road, under the front right wheel";
}

// The wheel rays test a mesh's triangles near the car rather than walking its whole tree per ray:
// on a bumpy mesh that is turned and moved, every wheel still stands where a ray down from its
// mount meets the mesh, on the triangle under it (a missed or wrongly ordered triangle shows as a
// wheel on another height or slope, or not grounded).
TEST_F(Wheels, AWheelStandsWhereARayFromItsMountMeetsABumpyTurnedMesh) {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  const int cells = 14;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i)
      vertices.push_back({i - cells * 0.5f, 0.12f * std::sin(i * 1.3f) * std::cos(j * 0.9f), j - cells * 0.5f});
  for (uint32_t j = 0; j < cells; ++j)
    for (uint32_t i = 0; i < cells; ++i) {
      uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      indices.insert(indices.end(), {a, c, d, a, d, b});
    }
  GameObject* ground = engine.CreateObject("Bumps");
  ground->transform()->localPosition = {2, 0.5f, -1};
  ground->transform()->SetLocalEulerAngles({0, 35, 0});
  ground->AddComponent<MeshCollider>()->SetTriangles(vertices, indices);
  Rigidbody* car = Car("Car", {2, 1.5f, -1});
  Drive(car, 0.0f, 5000.0f);
  Steps(150);
  for (const char* name : {"FL", "FR", "RL", "RR"}) {
    SCOPED_TRACE(name);
    WheelCollider* w = Wheel(car, name);
    ASSERT_TRUE(w->isGrounded());
    Vec3 mount = w->transform()->position(), down = -car->transform()->up();
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast(mount, down, 0.64f, &hit));
    EXPECT_LT(glm::distance(w->contactPoint(), hit.point), 2e-3f);
    EXPECT_LT(glm::distance(w->contactNormal(), hit.normal), 1e-3f);
  }
}

TEST_F(Wheels, DriveTorqueMovesForwardAndTheRpmFollowsTheRollingDirection) {
  struct Case {
    float torque;
    float sign;
  };
  for (Case c : {Case{400.0f, 1.0f}, Case{-400.0f, -1.0f}}) {
    SCOPED_TRACE(c.torque);
    Ground();
    Rigidbody* car = Car("Car", {0, 0.5f, 0});
    Steps(50);
    Drive(car, c.torque);
    Steps(100);
    float v = car->velocity().z;
    // Multiplying by the sign lets one bound serve both directions: -3 m/s with sign -1 becomes 3.
    EXPECT_GT(v * c.sign, 2.0f);
    // Turns per second times the circumference give a signed speed. With a radius of 0.34 m, 2 m/s
    // is about 56 rpm.
    WheelCollider* fl = Wheel(car, "FL");
    // Rim speed from the rpm matches the body's speed.
    EXPECT_NEAR(fl->rpm() * 2.0f * 3.14159265f * fl->radius / 60.0f, v, 0.05f);
    EXPECT_NEAR(car->transform()->position().x, 0.0f, 0.05f);
    // The next case builds its own ground and car in the same engine, so both are removed at once.
    engine.DestroyImmediate(car->gameObject());
    engine.DestroyImmediate(engine.Find("Ground"));
  }
}

TEST_F(Wheels, PositiveSteeringTurnsRightAndBrakesStopTheCar) {
  Ground();
  Rigidbody* car = Car("Car", {0, 0.5f, 0});
  Steps(50);
  Drive(car, 600.0f, 0.0f, 20.0f);
  Steps(150);
  // The car starts out facing +z, so right is +x. The upper bound on the yaw rejects a left turn
  // that is reported as, say, 350 degrees.
  EXPECT_GT(car->transform()->position().x, 1.0f);
  EXPECT_GT(car->transform()->eulerAngles().y, 10.0f);
  EXPECT_LT(car->transform()->eulerAngles().y, 180.0f);
  Drive(car, 0.0f, 3000.0f);
  Steps(200);
  EXPECT_LT(glm::length(car->velocity()), 0.05f);
  EXPECT_NEAR(Wheel(car, "RL")->rpm(), 0.0f, 1.0f);
}

TEST_F(Wheels, BrakeTorqueWorksAgainstADriveTorqueOnTheSameWheel) {
  Ground();
  Rigidbody* car = Car("Car", {0, 0.5f, 0});
  Steps(50);
  Drive(car, 600.0f);
  Steps(100);
  float cruising = car->velocity().z;
  // The drive torque stays on, so losing half the speed shows the brake overcoming it rather than
  // the car coasting down.
  Drive(car, 600.0f, 2000.0f);
  Steps(50);
  EXPECT_LT(car->velocity().z, cruising * 0.5f);
}

// Same inputs, same steps: the same bytes of state, run after run.
uint64_t RunAndHash(Engine& engine) {
  PhysicsWorld::Install(engine);
  GameObject* g = engine.CreateObject("Ground");
  g->AddComponent<PlaneCollider>();
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 3; ++i) {
    GameObject* box = engine.CreateObject("Box");
    // Heights of 1.0, 2.1 and 3.2 m with a sideways shift of 0.3 m make the tilted boxes fall onto
    // one another, so contacts and rotation also feed the hash.
    box->transform()->localPosition = {0.3f * static_cast<float>(i), 1.0f + 1.1f * static_cast<float>(i), 0};
    box->transform()->SetEulerAngles({0, 17.0f * static_cast<float>(i), 5});
    box->AddComponent<BoxCollider>();
    bodies.push_back(box->AddComponent<Rigidbody>());
  }
  for (int i = 0; i < 300; ++i) {
    bodies[0]->AddForce({5, 0, 0});
    engine.Frame(0.02f);
  }
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float f) {
    uint32_t bits;
    // Hashes the bits and not the value, so even 0.0 and -0.0, which compare equal, count as
    // different. Each value is mixed into the running hash, so the order of the calls matters too.
    std::memcpy(&bits, &f, 4);
    h = (h ^ bits) * 1099511628211ull;
  };
  for (Rigidbody* b : bodies) {
    Vec3 p = b->transform()->position();
    Quat q = b->transform()->rotation();
    Vec3 v = b->velocity();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z}) mix(f);
  }
  return h;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameStateHash) {
  uint64_t first, second;
  {
    Engine e;
    first = RunAndHash(e);
  }
  {
    Engine e;
    second = RunAndHash(e);
  }
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace pl::testing
