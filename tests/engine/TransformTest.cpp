#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

// The world matrix built from the local fields alone, the way the cache must agree with.
glm::mat4 FromScratch(const Transform* t) {
  // Read from the right: scale first, then rotate, then move; the parent's matrix goes on the
  // left. The tests compare with exact equality, so even a different grouping of these products
  // could fail through rounding.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t->localPosition) * glm::mat4_cast(t->localRotation) *
                glm::scale(glm::mat4(1.0f), t->localScale);
  return t->parent() ? FromScratch(t->parent()) * m : m;
}

// Multiplies rotations alone, so scale on the chain never enters the result.
Quat RotationFromScratch(const Transform* t) {
  return t->parent() ? RotationFromScratch(t->parent()) * t->localRotation : t->localRotation;
}

class TransformCache : public testing::SceneFixture {};

// Every read comes after a write somewhere on the chain, so a stale cache shows at once.
TEST_F(TransformCache, WorldPoseFollowsEveryChangeOnTheWayToTheRoot) {
  Transform* root = engine.CreateObject("Root")->transform();
  Transform* mid = engine.CreateObject("Mid", root)->transform();
  Transform* leaf = engine.CreateObject("Leaf", mid)->transform();
  Transform* other = engine.CreateObject("Other")->transform();
  other->localPosition = {-5, 1, 0};
  leaf->localPosition = {0, 0, 2};

  // The changes run in this order on the same objects. For example, mid has to leave the root
  // before the root's last move can show that leaf no longer follows it.
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"root moves", [&] { root->localPosition = {10, 0, 0}; }},
      {"mid turns", [&] { mid->localRotation = EulerToQuat({0, 90, 0}); }},
      {"root scales", [&] { root->localScale = {2, 2, 2}; }},
      {"leaf moves itself", [&] { leaf->localPosition = {1, 2, 3}; }},
      {"root turns after its scale", [&] { root->Rotate({30, 0, 0}); }},
      {"leaf moves to another parent", [&] { leaf->SetParent(other, false); }},
      {"the old parent moves", [&] { mid->localPosition = {0, 50, 0}; }},
      {"the new parent moves", [&] { other->localPosition = {0, 0, -7}; }},
      {"leaf back under mid, world pose kept", [&] { leaf->SetParent(mid, true); }},
      {"mid leaves the root", [&] { mid->SetParent(nullptr, false); }},
      {"root moves, no longer above leaf", [&] { root->localPosition = {99, 99, 99}; }},
      {"a write of the same value", [&] { mid->localPosition = mid->localPosition; }},
      {"world set through the child", [&] { leaf->SetPosition({4, 5, 6}); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    (void)leaf->localToWorldMatrix();  // fill every cache on the chain before the change
    (void)leaf->worldToLocalMatrix();
    c.apply();
    glm::mat4 want = FromScratch(leaf);
    EXPECT_EQ(leaf->localToWorldMatrix(), want);
    EXPECT_EQ(leaf->worldToLocalMatrix(), glm::inverse(want));
    // The expected position takes the local point through the parent's matrix, again for an exact
    // comparison. Without a parent, local and world position are the same.
    Vec3 at = leaf->parent() ? Vec3(FromScratch(leaf->parent()) * Vec4(leaf->localPosition, 1.0f)) : leaf->localPosition;
    EXPECT_EQ(leaf->position(), at);
    EXPECT_EQ(leaf->rotation(), RotationFromScratch(leaf));
  }
  // The loop only proves that the cache matches the local fields. This proves that SetPosition
  // chose local fields that reach the target, within the rounding of going through the parent's
  // inverse.
  EXPECT_NEAR(glm::distance(leaf->position(), Vec3(4, 5, 6)), 0.0f, 1e-4f);
}

// A parent freed and a new one made in its place must not pass for the old one.
TEST_F(TransformCache, ANewParentAtTheOldAddressIsNotTakenForTheOld) {
  Transform* leaf = engine.CreateObject("Leaf")->transform();
  // Repeated creation and destruction gives the allocator many chances to reuse an address. Each
  // parent stands at a different x, so a pose kept from the round before is off by 1.
  for (int round = 0; round < 20; ++round) {
    GameObject* parent = engine.CreateObject("Parent");
    parent->transform()->localPosition = {static_cast<float>(round), 0, 0};
    leaf->SetParent(parent->transform(), false);
    EXPECT_EQ(leaf->position(), Vec3(round, 0, 0));
    // Leaf is detached before its parent is destroyed, because the next round uses it again.
    leaf->SetParent(nullptr, false);
    engine.DestroyImmediate(parent);
  }
}


// A pose left for later runs once, at the first read that needs it: of the transform itself, of
// something below it, or a move through a method (which must not be undone by it afterwards).
TEST_F(TransformCache, APoseLeftForLaterRunsOnceWhenItIsWanted) {
  struct Count {
    int* runs;
    float x;
    void operator()(Transform& t) const {
      ++*runs;
      t.localPosition = {x, 0, 0};
    }
  };
  struct Turn {
    int* runs;
    void operator()(Transform& t) const {
      ++*runs;
      t.localRotation = glm::angleAxis(1.0f, Vec3(0, 1, 0));
    }
  };
  Transform* kept = engine.CreateObject("Kept")->transform();
  Transform* child = engine.CreateObject("Child", kept)->transform();
  child->localPosition = {0, 0, 1};
  Transform* holder = engine.CreateObject("Holder")->transform();
  struct Read {
    const char* what;
    std::function<void()> read;
    Vec3 keptAt;  // where the kept transform is afterwards
  } reads[] = {
      {"its position", [&] { (void)kept->position(); }, {2, 0, 0}},
      {"its rotation", [&] { (void)kept->rotation(); }, {2, 0, 0}},
      {"its matrix", [&] { (void)kept->localToWorldMatrix(); }, {2, 0, 0}},
      {"a child's position", [&] { (void)child->position(); }, {2, 0, 0}},
      {"its local angles", [&] { (void)kept->localEulerAngles(); }, {2, 0, 0}},
      {"a move through a method", [&] { kept->SetPosition({7, 0, 0}); }, {7, 0, 0}},
      {"a new parent", [&] { kept->SetParent(holder); }, {2, 0, 0}},  // last: it keeps the parent
  };
  for (const Read& r : reads) {
    int runs = 0;
    kept->localPosition = {0, 0, 0};
    kept->PoseLater(Count{&runs, 1.0f});
    kept->PoseLater(Count{&runs, 2.0f});  // the same kind: the first is replaced unrun
    EXPECT_EQ(runs, 0) << r.what;
    EXPECT_TRUE(kept->posePending()) << r.what;
    r.read();
    EXPECT_EQ(runs, 1) << r.what;
    EXPECT_EQ(kept->localPosition, r.keptAt) << r.what;
    (void)kept->position();
    EXPECT_EQ(runs, 1) << r.what << ": ran again";
  }
  // Another kind runs what was left first: both of its values stand.
  int moves = 0, turns = 0;
  kept->PoseLater(Count{&moves, 3.0f});
  kept->PoseLater(Turn{&turns});
  EXPECT_EQ(moves, 1);
  (void)kept->rotation();
  EXPECT_EQ(turns, 1);
  EXPECT_EQ(kept->localPosition, Vec3(3, 0, 0));
}

// Left for later, a pose in a parent is the one SetPositionAndRotation gives at the time, to the
// bit, even when the parent has moved before it is read.
TEST_F(TransformCache, APlaceLeftForLaterIsTheOneSetThenWhereverTheParentGoes) {
  Transform* parent = engine.CreateObject("Parent")->transform();
  parent->localPosition = {3, 1, -2};
  parent->localRotation = glm::angleAxis(0.7f, glm::normalize(Vec3(0.2f, 1, 0.1f)));
  parent->localScale = {1.5f, 1, 1};
  Transform* now = engine.CreateObject("Now", parent)->transform();
  Transform* later = engine.CreateObject("Later", parent)->transform();
  const Vec3 world(1.25f, 0.5f, 4.0f);
  const Quat rot = glm::angleAxis(-0.4f, glm::normalize(Vec3(1, 0.3f, 0)));
  now->SetPositionAndRotation(world, rot);
  later->SetPositionAndRotationLater(world, rot);
  parent->localPosition += Vec3(10, 0, 0);
  parent->localRotation = glm::angleAxis(-1.1f, Vec3(0, 1, 0)) * parent->localRotation;
  EXPECT_EQ(later->localToWorldMatrix(), now->localToWorldMatrix());
  EXPECT_EQ(later->localPosition, now->localPosition);
  EXPECT_EQ(later->localRotation, now->localRotation);
}

}  // namespace
}  // namespace pl
