/*
 * Checks how the car controller counts distance, stores it under "km" and shows it in the text
 * tagged "km_text". A body gliding at constant speed replaces a driven car, so the distance added
 * can be worked out exactly. The first test covers the sum and when it is saved; the second covers
 * how the number is written.
 */
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "platform/engine/ui/Text.h"
#include "platform/store/SettingsStore.h"

namespace pl::testing {
namespace {

class Odometer : public VehicleFixture {
 protected:
  // A body gliding without gravity or drag at a steady speed, with a bare controller.
  CarController* Glider(float kmh) {
    GameObject* go = engine.CreateObject("Glider");
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, kmh / 3.6f});
    auto* car = go->AddComponent<CarController>();
    car->externalController = true;
    return car;
  }
  Text* Label() {
    GameObject* go = engine.CreateObject("Km");
    go->tag = "km_text";
    return go->AddComponent<Text>();
  }
};

TEST_F(Odometer, AddsSpeedOver360000PerStepAboveFiveKmh) {
  struct Case {
    float kmh;
    bool label;
    double added;
  };
  // At 72 km/h a step adds 72 / 360000 = 0.0002 km, so 100 steps add 0.02; at 36 km/h they add
  // 0.01. Exactly 5 km/h still adds nothing, since the speed must be above it.
  for (Case c : {Case{72.0f, true, 0.02}, Case{72.0f, false, 0.02}, Case{5.0f, true, 0.0}, Case{3.0f, true, 0.0},
                 Case{36.0f, true, 0.01}}) {
    SCOPED_TRACE(::testing::Message() << c.kmh << " km/h, label " << c.label);
    // A new engine and store for each case keep distance, label and car from carrying over to the
    // next.
    Engine e;
    MemoryStore store;
    e.SetService<SettingsStore>(&store);
    e.SetCulture(Culture("en_US", "UTC"));
    PhysicsWorld::Install(e);
    store.SetFloat("km", 0.5f);
    Text* label = nullptr;
    if (c.label) {
      GameObject* go = e.CreateObject("Km");
      go->tag = "km_text";
      label = go->AddComponent<Text>();
      label->text = "unchanged";
    }
    GameObject* go = e.CreateObject("Glider");
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, c.kmh / 3.6f});
    auto* car = go->AddComponent<CarController>();
    car->externalController = true;
    e.Frame(0.0f);  // Start: finds the label and reads "km"
    for (int i = 0; i < 100; ++i) e.Frame(0.02f);
    EXPECT_NEAR(car->odometerKm(), 0.5 + c.added, 1e-6);
    if (!c.label) {
      EXPECT_FLOAT_EQ(store.GetFloat("km"), 0.5f);  // grows in memory only
    } else if (c.added > 0) {
      EXPECT_NEAR(store.GetFloat("km"), 0.5 + c.added, 1e-6);
      EXPECT_EQ(label->text, c.kmh == 72.0f ? "0.52 km" : "0.51 km");
    } else {
      // Below the threshold the label is not even rewritten with the old distance.
      EXPECT_EQ(label->text, "unchanged");
    }
  }
}

TEST_F(Odometer, LabelIsTruncatedNotRoundedInTheCultureNumberForm) {
  struct Case {
    const char* culture;
    float start;
    const char* text;
  };
  // Rounding would turn 12.3456 into 12.35, so 12.34 proves the cut. German uses a decimal comma,
  // and a whole number is shown without decimals.
  for (Case c : {Case{"en_US", 12.3456f, "12.34 km"}, Case{"de_DE", 12.3456f, "12,34 km"}, Case{"en_US", 7.0f, "7 km"}}) {
    SCOPED_TRACE(c.culture);
    engine.SetCulture(Culture(c.culture, "UTC"));
    store.SetFloat("km", c.start);
    Text* label = Label();
    // One step at 10 km/h adds 0.0000278 km: enough to write, too little to change the hundredths.
    CarController* car = Glider(10.0f);
    // The first frame lets the controller start and read the stored distance; the full physics
    // step after it makes the entry that is checked.
    Step(1);
    Steps(1);
    EXPECT_EQ(label->text, c.text);
    // Both objects go before the next case, so that its car finds the new label and the old car no
    // longer writes to "km".
    engine.DestroyImmediate(car->gameObject());
    engine.DestroyImmediate(label->gameObject());
  }
}

}  // namespace
}  // namespace pl::testing
