#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/SphereCollider.h"

namespace pl::testing {
namespace {

using Bodies = PhysicsFixture;

TEST_F(Bodies, FallingBoxComesToRestOnTheGroundAndItsTransformFollows) {
  Ground();
  GameObject* box = Box("Crate", {0, 5, 0}, Vec3(1.0f), 10.0f);
  Steps(150);
  // The position is the centre of a 1 m box, so resting on the plane at y = 0 means y = 0.5. The
  // 150 steps are 3 s, and the 4.5 m fall takes about one of them, which leaves time to settle.
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
  EXPECT_LT(glm::length(box->GetComponent<Rigidbody>()->velocity()), 0.05f);
}

// The world keeps a small pool of touching pairs; a pile of crates past it rests all the same.
TEST_F(Bodies, MoreTouchingPairsThanThePoolHoldsAllRest) {
  Ground();
  std::vector<GameObject*> crates;
  for (int i = 0; i < 300; ++i)
    crates.push_back(Box("Crate", {static_cast<float>(i % 20) * 2.0f, 1.0f, static_cast<float>(i / 20) * 2.0f}, Vec3(1.0f), 10.0f));
  Steps(120);
  for (GameObject* crate : crates) ASSERT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(Bodies, MovingTheTransformMovesTheBodyAndKeepsItsVelocity) {
  GameObject* ball = engine.CreateObject("Ball");
  ball->AddComponent<SphereCollider>();
  auto* body = ball->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetVelocity({1, 0, 0});
  Steps(1);
  ball->transform()->SetPosition({10, 0, 0});
  // 50 steps of 0.02 s at 1 m/s add 1 m to the new x of 10. A body that kept its old pose would
  // end near 1, and one that lost its velocity would stay at 10.
  Steps(50);
  EXPECT_NEAR(ball->transform()->position().x, 11.0f, 1e-3f);
  EXPECT_NEAR(body->velocity().x, 1.0f, 1e-5f);
}

TEST_F(Bodies, ChildCollidersMoveWithTheBodyAndSetTheCentreOfMass) {
  Ground();
  GameObject* car = engine.CreateObject("Cart");
  car->transform()->localPosition = {0, 2, 0};
  auto* body = car->AddComponent<Rigidbody>();
  GameObject* a = engine.CreateObject("A", car->transform());
  a->transform()->localPosition = {-1, 0, 0};
  a->AddComponent<BoxCollider>();
  GameObject* b = engine.CreateObject("B", car->transform());
  b->transform()->localPosition = {2, 0, 0};
  // B has twice A's volume, so the weighted centre is (1 * -1 + 2 * 2) / 3 = 1 along the cart's x.
  b->AddComponent<BoxCollider>()->SetSize({2, 1, 1});
  Steps(1);
  // Volumes 1 and 2 m3: the centre is a third of the way from B to A.
  EXPECT_NEAR(body->centerOfMass().x, 1.0f, 1e-5f);
  // The cart has no collider of its own. It rests at 0.5 because its 1 m high children sit level
  // with its origin.
  Steps(200);
  EXPECT_NEAR(car->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(Bodies, KinematicBodyPushesADynamicOne) {
  Ground();
  GameObject* pusher = Box("Pusher", {-3, 0.5f, 0}, Vec3(1.0f), 100.0f);
  pusher->GetComponent<Rigidbody>()->SetKinematic(true);
  GameObject* crate = Box("Crate", {0, 0.5f, 0}, Vec3(1.0f), 1.0f);
  for (int i = 0; i < 100; ++i) {
    pusher->transform()->Translate({0.05f, 0, 0}, true);
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 2.0f, 1e-4f);
  // The pusher's front face ends at x = 2.5, so a crate just touching it has its centre at 3.0.
  // The bound of 2.4 leaves room for some overlap while still proving that the crate was carried
  // along.
  EXPECT_GT(crate->transform()->position().x, 2.4f);
}

TEST_F(Bodies, RaycastFindsTheNearestSolidColliderAndSkipsTriggers) {
  Ground();
  Box("Zone", {0, 2, 0}, Vec3(1.0f))->GetComponent<Collider>()->SetTrigger(true);
  Box("Roof", {0, 4, 0}, Vec3(1.0f));
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 20.0f, &hit));
  EXPECT_EQ(hit.collider->name(), "Roof");
  // The roof spans y = 3.5 to 4.5, so a ray from y = 10 meets its top after 5.5 m.
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  // From y = 3 the ray passes the zone, whose top is at 2.5, before it reaches the ground, so a
  // hit on the ground shows that the trigger was skipped.
  ASSERT_TRUE(world.Raycast({0, 3, 0}, {0, -1, 0}, 20.0f, &hit));
  EXPECT_EQ(hit.collider->name(), "Ground");
  // The roof's underside is exactly 0.5 m above the start, so a surface right at the maximum
  // distance is expected not to count. The hit argument may be left out when only the answer
  // matters.
  EXPECT_FALSE(world.Raycast({0, 3, 0}, {0, 1, 0}, 0.5f));
}

// Colliders without a body follow their transforms step by step, a moved parent included;
// under an object marked static (scenery) they are read again only after the hierarchy changes.
TEST_F(Bodies, StaticCollidersFollowCodeMovesOnlyAfterAHierarchyChange) {
  GameObject* gate = Box("Gate", {0, 1, 0}, Vec3(1.0f));
  GameObject* yard = engine.CreateObject("Yard");
  Box("Shed", {20, 1, 0}, Vec3(1.0f))->transform()->SetParent(yard->transform());
  GameObject* scenery = engine.CreateObject("Scenery");
  scenery->isStatic = true;
  Box("Rock", {10, 1, 0}, Vec3(1.0f))->transform()->SetParent(scenery->transform());
  Steps(1);
  gate->transform()->localPosition.x = 5.0f;
  yard->transform()->localPosition.x = 5.0f;
  scenery->transform()->localPosition.x = 5.0f;
  Steps(1);
  auto hitAt = [&](float x) {
    RaycastHit hit;
    return world.Raycast({x, 10, 0}, {0, -1, 0}, 20.0f, &hit) ? hit.collider->name() : std::string("-");
  };
  EXPECT_EQ(hitAt(5), "Gate");
  EXPECT_EQ(hitAt(25), "Shed");
  EXPECT_EQ(hitAt(10), "Rock");
  EXPECT_EQ(hitAt(15), "-");
  engine.CreateObject("Spark");
  Steps(1);
  EXPECT_EQ(hitAt(15), "Rock");
  EXPECT_EQ(hitAt(10), "-");
}

TEST_F(Bodies, DestroyingBodiesAndCollidersMidRunIsSafe) {
  Ground();
  GameObject* a = Box("A", {0, 3, 0}, Vec3(1.0f), 5.0f);
  GameObject* b = Box("B", {0, 1, 0}, Vec3(1.0f), 5.0f);
  Steps(10);
  engine.Destroy(b->GetComponent<Rigidbody>());  // B's collider stays as a static box
  Steps(10);
  engine.Destroy(a);
  // Frames run after each destruction, so a reference the world still held to the body or to A's
  // collider would be used here.
  Steps(10);
  EXPECT_EQ(engine.Find("A"), nullptr);
  EXPECT_EQ(b->GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

TEST_F(Bodies, ComponentsMadeBeforeTheWorldJoinIt) {
  Engine other;
  GameObject* crate = other.CreateObject("Crate");
  crate->transform()->localPosition = {0, 1, 0};
  crate->AddComponent<BoxCollider>();
  auto* body = crate->AddComponent<Rigidbody>();
  // The crate already has its collider and body, so Install has to take in what the engine holds,
  // not only components added later. A second call returns the same world.
  PhysicsWorld::Install(other);
  EXPECT_EQ(&PhysicsWorld::Install(other), PhysicsWorld::Of(other));
  // Ten frames are 0.2 s of fall, which gives about -2 m/s, well past the bound of -1.
  for (int i = 0; i < 10; ++i) other.Frame(0.02f);
  EXPECT_LT(crate->transform()->position().y, 1.0f);
  EXPECT_LT(body->velocity().y, -1.0f);
}

}  // namespace
}  // namespace pl::testing

namespace pl::testing {
namespace {

// With interpolation on (the window's setting), frames between fixed steps show a body part way
// from its previous stepped pose to its last one, and physics still steps from the stepped pose.
class Interpolation : public PhysicsFixture {};

TEST_F(Interpolation, FramesBetweenStepsShowInBetweenPosesAndTheSteppedPathIsUnchanged) {
  auto run = [&](bool interpolate) {
    engine.time().interpolation = interpolate;
    GameObject* box = Box("Slider" + std::to_string(interpolate), {0, 5, 0}, Vec3(1.0f), 1.0f);
    box->GetComponent<Rigidbody>()->SetUseGravity(false);
    box->GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
    std::vector<float> shown;
    for (int i = 0; i < 12; ++i) {
      // Six frames of 1/60 s hold five steps of 0.02 s, so about one frame in six takes no step
      // and the stepped run repeats its pose there.
      engine.Frame(1.0f / 60.0f);
      shown.push_back(box->transform()->position().x);
    }
    // The box goes at once so that it cannot meet the next run's box at the same place. Twelve
    // frames make 0.2 s, a whole ten steps, so both runs begin at the same phase of the fixed
    // step.
    engine.DestroyImmediate(box);
    return shown;
  };
  std::vector<float> stepped = run(false), smooth = run(true);
  // Stepped: whole 0.2 m steps, some frames repeating a pose. Interpolated: a steady 1/6 m a
  // frame, one step behind (from the third frame, once the body has stepped twice).
  for (size_t i = 3; i < smooth.size(); ++i) {
    EXPECT_NEAR(smooth[i] - smooth[i - 1], 10.0f / 60.0f, 0.01f) << "frame " << i;
    EXPECT_LE(smooth[i], stepped[i] + 1e-4f);
    EXPECT_GE(smooth[i], stepped[i] - 0.2f - 1e-4f);
  }
}

TEST_F(Interpolation, ABodyMovedByCodeIsTakenWhereItWasPut) {
  engine.time().interpolation = true;
  GameObject* box = Box("Moved", {0, 5, 0}, Vec3(1.0f), 1.0f);
  box->GetComponent<Rigidbody>()->SetUseGravity(false);
  box->GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
  for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60.0f);
  // The box is near x = 0.8 by now. Blending from that old pose would show it far short of 50 in
  // the next frame, which the lower bound of 49.9 rules out.
  box->transform()->SetPosition({50, 5, 0});
  engine.Frame(1.0f / 60.0f);
  EXPECT_GT(box->transform()->position().x, 49.9f);
  EXPECT_LT(box->transform()->position().x, 50.5f);
}

}  // namespace
}  // namespace pl::testing

namespace pl::testing {
namespace {

// A height grid answers as the triangle mesh of the same heights would: each cell split along its
// (i, j)-(i + 1, j + 1) diagonal, grid point (0, 0) at the object's origin.
TEST_F(Bodies, AHeightGridCollidesAsItsTrianglesWhereverItIsPlaced) {
  GameObject* land = engine.CreateObject("Land");
  land->transform()->localPosition = {-20, 1, 10};
  // 3 x 2 points 4 m apart; the far right corner is raised 4 m.
  land->AddComponent<HeightfieldCollider>()->SetHeights(3, 2, 4.0f, {0, 0, 0, 0, 0, 4});
  struct Case {
    float x, z, height;
  };
  // In the right cell the height is 4 x the smaller of the two fractions across it; split along
  // the other diagonal, the first three would read 1.
  const Case cases[] = {
      {-19, 11, 1},          // the flat cell
      {-13, 11, 1 + 1},      // fractions 0.75 and 0.25
      {-15, 13, 1 + 1},      // 0.25 and 0.75
      {-15, 11, 1 + 1},      // on the diagonal
      {-13, 13.5f, 1 + 3},   // 0.75 and 0.875
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({c.x, 20, c.z}, {0, -1, 0}, 40.0f, &hit)) << c.x << " " << c.z;
    EXPECT_EQ(hit.collider->name(), "Land");
    EXPECT_NEAR(hit.point.y, c.height, 1e-3f) << c.x << " " << c.z;
  }
  EXPECT_FALSE(world.Raycast({-21, 20, 11}, {0, -1, 0}, 40.0f)) << "nothing beyond the grid";
  // A grid under a height scale reads its heights scaled; new heights replace the old ones.
  GameObject* tall = engine.CreateObject("Tall");
  tall->transform()->localPosition = {40, 0, 0};
  tall->transform()->localScale = {1, 2.5f, 1};
  tall->AddComponent<HeightfieldCollider>()->SetHeights(2, 2, 4.0f, {1, 1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({42, 20, 2}, {0, -1, 0}, 40.0f, &hit));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
  land->GetComponent<HeightfieldCollider>()->SetHeights(3, 2, 4.0f, {2, 2, 2, 2, 2, 2});
  ASSERT_TRUE(world.Raycast({-13, 20, 13.5f}, {0, -1, 0}, 40.0f, &hit));
  EXPECT_NEAR(hit.point.y, 1 + 2, 1e-4f);
  land->GetComponent<HeightfieldCollider>()->SetHeights(3, 2, 4.0f, {0, 0, 0, 0, 0, 4});
  GameObject* crate = Box("Crate", {-18, 5, 12}, Vec3(1.0f), 5.0f);
  Steps(100);
  EXPECT_NEAR(crate->transform()->position().y, 1.5f, 0.05f);
}

}  // namespace
}  // namespace pl::testing
