#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/physics/SphereCollider.h"

namespace pl::testing {
namespace {

class Triggers : public PhysicsFixture {
 protected:
  // A static trigger gate at z = 10 with a log on it.
  TriggerLog* Gate(const std::string& name = "Gate", int layer = 0) {
    // No mass is given, so the gate has no body and stays in place. It is 1 m deep and spans z =
    // 9.5 to 10.5.
    GameObject* gate = Box(name, {0, 1, 10}, {6, 2, 1});
    gate->layer = layer;
    gate->GetComponent<Collider>()->SetTrigger(true);
    return gate->AddComponent<TriggerLog>();
  }
  // A floating body that glides along +z at 10 m/s from z = 0.
  Rigidbody* Glider(const std::string& name, float x = 0.0f) {
    GameObject* go = Box(name, {x, 1, 0}, Vec3(1.0f), 100.0f);
    auto* body = go->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 10});
    return body;
  }
};

TEST_F(Triggers, ABodyPassingThroughReportsOneEnterAndOneExitOnBothSides) {
  TriggerLog* gate = Gate();
  Rigidbody* glider = Glider("Glider");
  TriggerLog* own = glider->gameObject()->AddComponent<TriggerLog>();
  Glider("Bystander", 20.0f);  // passes well beside the gate
  // 200 steps are 4 s, which takes the glider to about z = 40, well beyond the gate.
  Steps(200);
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"enter Glider", "exit Glider"}));
  EXPECT_EQ(own->calls, (std::vector<std::string>{"enter Gate", "exit Gate"}));
  EXPECT_GT(glider->transform()->position().z, 30.0f);
  EXPECT_NEAR(glider->velocity().z, 10.0f, 1e-4f);  // a trigger pushes nothing
}

TEST_F(Triggers, StaticCollidersInsideATriggerAreNotReported) {
  Ground();
  TriggerLog* gate = Gate();
  // The post also has no body and stands inside the gate for the whole run, so only the pairing of
  // two static colliders is tested.
  Box("Post", {0, 1, 10}, Vec3(0.5f));
  Steps(20);
  EXPECT_TRUE(gate->calls.empty());
}

TEST_F(Triggers, OnlyTheTriggerOnlyColliderOfACarOnAnIgnoredLayerReachesTheGate) {
  constexpr int kOpponent = 8, kCheckpoints = 9;
  world.IgnoreLayerCollision(kOpponent, kCheckpoints);
  TriggerLog* gate = Gate("CheckPoint", kCheckpoints);
  Rigidbody* car = Glider("AICar");
  car->gameObject()->layer = kOpponent;
  // The probe's layer is not set to the opponent layer, so the ignored pair covers the car's solid
  // box but not the probe.
  GameObject* probe = engine.CreateObject("ColliderAI", car->transform());
  // The probe encloses the car's own 1 m box throughout, yet neither log may mention that overlap
  // between two parts of one body.
  probe->AddComponent<BoxCollider>()->SetSize({1.2f, 1.2f, 1.2f});
  probe->GetComponent<Collider>()->SetTrigger(true);
  TriggerLog* carLog = car->gameObject()->AddComponent<TriggerLog>();
  Steps(200);
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"enter ColliderAI", "exit ColliderAI"}));
  // The car's object hears it too, through the trigger it carries.
  EXPECT_EQ(carLog->calls, (std::vector<std::string>{"enter CheckPoint", "exit CheckPoint"}));
  EXPECT_NEAR(car->velocity().z, 10.0f, 1e-4f);  // its own trigger does not push the car
  EXPECT_NEAR(car->velocity().x, 0.0f, 1e-5f);
}

TEST_F(Triggers, ALayerSetWhileRunningCountsFromTheNextStep) {
  constexpr int kOpponent = 8, kCheckpoints = 9;
  world.IgnoreLayerCollision(kOpponent, kCheckpoints);
  // Each lane has its own gate and glider, 50 m apart; one of the two changes layer before the
  // glider arrives, with nothing else in the scene changing.
  struct Lane {
    const char* changed;
    int visitorLayer, gateLayer, newLayer;
    bool heard;
  };
  const Lane lanes[] = {
      {"visitor", 0, kCheckpoints, kOpponent, false},
      {"visitor", kOpponent, kCheckpoints, 0, true},
      {"gate", kOpponent, kCheckpoints, 0, true},
      {"gate", 0, 0, kCheckpoints, true},
      {"gate", kOpponent, 0, kCheckpoints, false},
  };
  std::vector<TriggerLog*> logs;
  std::vector<GameObject*> changed;
  for (size_t i = 0; i < std::size(lanes); ++i) {
    const float x = 50.0f * static_cast<float>(i);
    TriggerLog* gate = Gate("Gate" + std::to_string(i), lanes[i].gateLayer);
    gate->transform()->localPosition.x = x;
    Rigidbody* glider = Glider("Glider" + std::to_string(i), x);
    glider->gameObject()->layer = lanes[i].visitorLayer;
    logs.push_back(gate);
    changed.push_back(lanes[i].changed[0] == 'g' ? gate->gameObject() : glider->gameObject());
  }
  Steps(20);  // 0.4 s: every glider is still 6 m short of its gate
  for (size_t i = 0; i < std::size(lanes); ++i) {
    ASSERT_TRUE(logs[i]->calls.empty()) << i;
    changed[i]->layer = lanes[i].newLayer;
  }
  Steps(200);
  for (size_t i = 0; i < std::size(lanes); ++i)
    EXPECT_EQ(logs[i]->calls.size(), lanes[i].heard ? 2u : 0u) << "lane " << i << ", " << lanes[i].changed << " moved";
}

TEST_F(Triggers, ADestroyedVisitorLeavesWithoutAnExitAndTheGateGoesOn) {
  TriggerLog* gate = Gate();
  Rigidbody* first = Glider("First");
  // 50 steps at 10 m/s reach z = 10. The two boxes overlap from z = 9 to z = 11.
  Steps(50);  // inside the gate now
  ASSERT_EQ(gate->calls, std::vector<std::string>{"enter First"});
  engine.Destroy(first->gameObject());
  // This one starts back at z = 0 and needs about 45 steps to reach the gate, so its enter comes
  // well after the first has gone.
  Glider("Second");
  Steps(200);
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"enter First", "enter Second", "exit Second"}));
}

TEST_F(Triggers, ADisabledTriggerReportsNothing) {
  TriggerLog* gate = Gate();
  gate->GetComponent<Collider>()->SetEnabled(false);
  Glider("Glider");
  Steps(200);
  EXPECT_TRUE(gate->calls.empty());
}

}  // namespace
}  // namespace pl::testing
