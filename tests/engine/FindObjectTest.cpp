#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

class Marker : public Behaviour {
  PL_BEHAVIOUR(Marker)
};

class Base : public Behaviour {
  PL_BEHAVIOUR(Base)
};
class Derived : public Base {
  PL_BEHAVIOUR(Derived)
};
class Other : public Behaviour {
  PL_BEHAVIOUR(Other)
};

class FindObject : public testing::SceneFixture {
 protected:
  // The answer a full search gives, without the remembered one.
  std::vector<Marker*> Searched(bool includeInactive) {
    std::vector<Marker*> all;
    for (GameObject* go : engine.AllObjects())
      if (go->alive() && (includeInactive || go->activeInHierarchy()))
        for (Marker* m : go->GetComponents<Marker>()) all.push_back(m);
    return all;
  }
  Marker* First(bool includeInactive) {
    auto all = Searched(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
};

// FindObjectOfType and FindObjectsOfType remember their answers; every change to what they read
// must show at once.
TEST_F(FindObject, TheRememberedAnswerFollowsEveryChange) {
  GameObject* holder = engine.CreateObject("Holder");
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"none yet", [] {}},
      {"a marker appears", [&] { a = engine.CreateObject("A"); a->AddComponent<Marker>(); }},
      {"a second, later one", [&] { b = engine.CreateObject("B"); b->AddComponent<Marker>(); }},
      {"the first goes inactive", [&] { a->SetActive(false); }},
      {"the second moves under an inactive parent", [&] { holder->SetActive(false); b->transform()->SetParent(holder->transform()); }},
      {"the parent comes back", [&] { holder->SetActive(true); }},
      {"the second is asked to go", [&] { engine.Destroy(b); }},
      {"the frame ends", [&] { Step(); }},
      {"the first's component goes at once", [&] { engine.DestroyImmediate(a->GetComponent<Marker>()); }},
      {"a marker on the holder", [&] { holder->AddComponent<Marker>(); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    for (bool inactive : {false, true}) {  // remember the answers before the change
      (void)engine.FindObjectOfType<Marker>(inactive);
      (void)engine.FindObjectsOfType<Marker>(inactive);
    }
    c.apply();
    for (bool inactive : {false, true}) {
      EXPECT_EQ(engine.FindObjectOfType<Marker>(inactive), First(inactive)) << inactive;
      EXPECT_EQ(engine.FindObjectsOfType<Marker>(inactive), Searched(inactive)) << inactive;
    }
  }
}

// Components are looked up by class, base classes included, whichever classes were asked about
// before (the answer per class is remembered).
TEST_F(FindObject, ComponentsAreFoundByTheirClassAndItsBases) {
  GameObject* one = engine.CreateObject("One");
  auto* other = one->AddComponent<Other>();
  auto* derived = one->AddComponent<Derived>();
  auto* base = one->AddComponent<Base>();
  GameObject* two = engine.CreateObject("Two");
  auto* lone = two->AddComponent<Base>();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(one->GetComponent<Base>(), derived);
    EXPECT_EQ(one->GetComponent<Derived>(), derived);
    EXPECT_EQ(one->GetComponent<Other>(), other);
    EXPECT_EQ(one->GetComponents<Base>(), (std::vector<Base*>{derived, base}));
    EXPECT_EQ(one->GetComponents<Behaviour>(), (std::vector<Behaviour*>{other, derived, base}));
    EXPECT_EQ(two->GetComponent<Base>(), lone);
    EXPECT_EQ(two->GetComponent<Derived>(), nullptr);
    EXPECT_EQ(two->GetComponent<Other>(), nullptr);
  }
}


// A service's remembered answer never outlives a change: set again, set to none, or asked of
// another engine (one made where the last one was, too).
TEST(Services, TheAnswerFollowsEveryChangeAndEveryEngine) {
  struct Clock {
    int id;
  };
  Clock first{1}, second{2};
  auto engine = std::make_unique<Engine>();
  EXPECT_EQ(engine->Service<Clock>(), nullptr);
  engine->SetService<Clock>(&first);
  EXPECT_EQ(engine->Service<Clock>(), &first);
  engine->SetService<Clock>(&second);
  EXPECT_EQ(engine->Service<Clock>(), &second);
  {
    Engine other;
    EXPECT_EQ(other.Service<Clock>(), nullptr);
    other.SetService<Clock>(&first);
    EXPECT_EQ(other.Service<Clock>(), &first);
    EXPECT_EQ(engine->Service<Clock>(), &second);
  }
  engine->SetService<Clock>(nullptr);
  EXPECT_EQ(engine->Service<Clock>(), nullptr);
  engine->SetService<Clock>(&first);
  EXPECT_EQ(engine->Service<Clock>(), &first);
  engine.reset();
  Engine again;  // may well stand where the last one stood
  EXPECT_EQ(again.Service<Clock>(), nullptr);
}

}  // namespace
}  // namespace pl
