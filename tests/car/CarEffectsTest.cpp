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
      for (const auto& m : r->sharedMaterials)
        if (m->name.starts_with("TailLight")) return m->color();
    return {};
  }
};

TEST_F(CarEffectsTest, BrakeLampsLightOnlyWhileBraking) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  auto* fx = car->GetComponent<CarEffects>();
  ASSERT_NE(fx, nullptr);
  // The test catalogue has no models: give the car a body as the garage's models have it, the
  // tail lamps one material slot of the painted body's mesh.
  GameObject* body = engine.CreateObject("Body", car->transform());
  auto* r = body->AddComponent<MeshRenderer>();
  r->mesh = std::make_shared<Mesh>();
  r->mesh->kind = Mesh::Kind::Triangles;
  r->mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}};
  r->mesh->indices = {0, 1, 2, 3, 4, 5};
  r->mesh->slots = {0, 0, 0, 1, 1, 1};
  auto paint = std::make_shared<Material>("CarPaint", Color(0.2f, 0.3f, 0.9f, 1));
  r->sharedMaterials = {paint, std::make_shared<Material>("TailLight", Color(0.85f, 0.04f, 0.05f, 1))};
  car->brakeInput = 1.0f;
  Step(2);
  EXPECT_TRUE(fx->brakeLightsOn());
  Color lit = TailColor(car);
  car->brakeInput = 0.0f;
  Step(2);
  EXPECT_FALSE(fx->brakeLightsOn());
  EXPECT_GT(lit.r, TailColor(car).r + 0.3f);
  // The paint stays the material the garage's paint picker holds.
  EXPECT_EQ(r->sharedMaterials[0], paint);
  EXPECT_EQ(paint->color(), Color(0.2f, 0.3f, 0.9f, 1));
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

TEST_F(CarEffectsTest, SkidMarksFadeAwayAndSmokeSwellsAndThinsAsItRises) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  auto* fx = car->GetComponent<CarEffects>();
  car->gasInput = 1.0f;
  Step(120);
  car->gasInput = 0.0f;
  car->handbrakeInput = car->steerInput = 1.0f;
  // Follow one puff of smoke from its first frame.
  GameObject* puff = nullptr;
  float lastSize = 0.0f, lastAlpha = 1.0f, lastHeight = -1e9f;
  int seen = 0;
  for (int i = 0; i < 90; ++i) {
    Step();
    if (!puff)
      for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>())
        if (r->gameObject()->name == "Puff") puff = r->gameObject();
    if (!puff || !puff->activeSelf() || seen > 20) continue;
    float size = puff->transform()->localScale.x;
    float alpha = puff->GetComponent<MeshRenderer>()->sharedMaterials[0]->color().a;
    float height = puff->transform()->position().y;
    EXPECT_LT(alpha, 0.5f) << "smoke is see-through";
    if (seen++ > 0) {
      EXPECT_GE(size, lastSize) << "it grows as it rises";
      EXPECT_LE(alpha, lastAlpha);
      EXPECT_GT(height, lastHeight);
    }
    lastSize = size, lastAlpha = alpha, lastHeight = height;
  }
  EXPECT_GT(seen, 5);
  ASSERT_GT(fx->markCount(), 3);
  car->handbrakeInput = car->steerInput = 0.0f;
  car->brakeInput = 1.0f;
  float fresh = fx->markAlpha(0);
  EXPECT_GT(fresh, 0.4f);
  EXPECT_LT(fresh, 0.95f) << "blended with the road";
  StepSeconds(10.0f);
  EXPECT_LT(fx->markAlpha(0), fresh * 0.8f);
  EXPECT_GT(fx->markAlpha(0), 0.05f) << "half way through its fade";
  StepSeconds(11.0f);
  EXPECT_EQ(fx->markAlpha(0), 0.0f) << "gone after about 20 s";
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
