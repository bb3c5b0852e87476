// What a driven car shows of its driving: brake lamps, skid marks and smoke when sliding, the
// nitro flame, and dust only on loose ground.
#include <gtest/gtest.h>

#include "racing/TrackFixture.h"
#include "car/CarEffects.h"
#include "car/GroundDust.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/physics/Rigidbody.h"

namespace pl::testing {
namespace {

class CarEffectsTest : public TrackFixture {
 protected:
  CarController* Drive() {
    LoadNow(tracks::kMountainTimeAttack);
    Step();
    CarController* car = PlayerCar();
    if (!car) return nullptr;
    car->externalController = true;
    car->held = false;
    return car;
  }
  Color TailColor(CarController* car) {
    for (MeshRenderer* r : car->gameObject()->GetComponentsInChildren<MeshRenderer>())
      if (r->gameObject()->name == "TailLights") return r->materials().front()->color();
    return {};
  }
};

TEST_F(CarEffectsTest, BrakeLampsLightOnlyWhileBraking) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  auto* fx = car->GetComponent<CarEffects>();
  ASSERT_NE(fx, nullptr);
  // The test catalogue has no models: give the car a lamp.
  GameObject* lamp = engine.CreateObject("TailLights", car->transform());
  auto* r = lamp->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Primitive(Mesh::Kind::Box);
  r->sharedMaterials = {std::make_shared<Material>("TailLight", Color(0.85f, 0.04f, 0.05f, 1))};
  car->brakeInput = 1.0f;
  Step(2);
  EXPECT_TRUE(fx->brakeLightsOn());
  Color lit = TailColor(car);
  car->brakeInput = 0.0f;
  Step(2);
  EXPECT_FALSE(fx->brakeLightsOn());
  EXPECT_GT(lit.r, TailColor(car).r + 0.3f);
}

TEST_F(CarEffectsTest, ASlidingCarLeavesMarksAndSmokeAGrippingOneNone) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  auto* fx = car->GetComponent<CarEffects>();
  car->gasInput = 1.0f;
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_EQ(fx->markCount(), 0) << "straight on the gas the tyres grip";
  // Full lock with the handbrake at speed slides the rear.
  car->gasInput = 0.0f;
  car->handbrakeInput = 1.0f;
  car->steerInput = 1.0f;
  int smoke = 0;
  for (int i = 0; i < 60; ++i) {
    Step();
    smoke = std::max(smoke, fx->puffsInAir());
  }
  EXPECT_GT(fx->markCount(), 3);
  EXPECT_GT(smoke, 0);
}

TEST_F(CarEffectsTest, TheFlameBurnsWithTheNitroAndDustNeedsLooseGround) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  auto* fx = car->GetComponent<CarEffects>();
  car->gasInput = 1.0f;
  for (int i = 0; i < 90; ++i) Step();
  EXPECT_FALSE(fx->flameShown());
  EXPECT_EQ(fx->puffsInAir(), 0) << "no dust on a track without loose ground";
  car->setup.useNitro = true;
  car->setup.nitroAmount = 100;
  car->setup.nitroConsumption = 1;
  car->setup.nitroTorqueMultiplier = 1.5f;
  car->boostInput = 1.0f;
  Step(3);
  EXPECT_TRUE(fx->flameShown());
  car->boostInput = 0.0f;
  Step(3);
  EXPECT_FALSE(fx->flameShown());
}

}  // namespace
}  // namespace pl::testing
