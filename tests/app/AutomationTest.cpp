#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/Automation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/graphics/Camera.h"
#include "platform/engine/graphics/MeshRenderer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

// The behaviour the scene's controls are bound to; it logs and stores what it is told.
class Shop : public Behaviour {
  PL_BEHAVIOUR(Shop)
 public:
  // Makes the methods reachable by name, both for the listeners attached in BuildShopScene and for
  // `call` lines in a script. An operation missing here is refused, and the error lists the bound
  // ones.
  static void Bind(Registry& r) {
    r.Bind("Buy", &Shop::Buy);
    r.Bind("Coins", &Shop::Coins);
    r.Bind("SetSound", &Shop::SetSound);
    r.Bind("SetVolume", &Shop::SetVolume);
    r.Bind("SetName", &Shop::SetName);
  }
  // Leaves the total in the field, the settings, the label and the log, so a purchase can be
  // checked by different commands. The label must be assigned before the first call, which
  // BuildShopScene does.
  void Buy(int amount) {
    coins += amount;
    engine().Service<SettingsStore>()->SetInt("coins", coins);
    label->text = "Coins: " + std::to_string(coins);
    Log::Info("Bought " + std::to_string(amount));
  }
  // The return value becomes the answer, as in {"value":5}, whereas a void operation answers with
  // ok.
  int Coins() { return coins; }
  void SetSound(bool on) { Log::Info(on ? "Sound on" : "Sound off"); }
  void SetVolume(float v) { engine().Service<SettingsStore>()->SetFloat("volume", v); }
  void SetName(std::string name) { Log::Info("Name " + name); }
  void OnApplicationPause(bool paused) override { Log::Info(paused ? "Paused" : "Resumed"); }

  int coins = 0;
  Ref<Text> label;
};

// Writes the touches and keys it sees into its text, in window pixels' engine form.
class Probe : public Behaviour {
  PL_BEHAVIOUR(Probe)
 public:
  // Appends instead of replacing, so the text keeps the order of events across frames. It notes
  // only beginnings and ends; a touch or key that is merely held adds nothing.
  void Update() override {
    Input& in = engine().input();
    for (const Touch& t : in.touches()) {
      if (t.phase == TouchPhase::Began) Note("began", t.position);
      if (t.phase == TouchPhase::Ended) Note("ended", t.position);
    }
    if (in.GetKeyDown("space")) out->text += "down space;";
    if (in.GetKeyUp("space")) out->text += "up space;";
  }
  // The cast drops any fraction. A tap at 10 30 is noted as 10,690 because y counts from the
  // opposite edge: 30 and 690 add up to a height of 720.
  void Note(const char* what, Vec2 p) {
    out->text += std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                 std::to_string(static_cast<int>(p.y)) + ";";
  }
  Ref<Text> out;
};

void BuildShopScene(Engine& e) {
  GameObject* shop = e.CreateObject("Shop");
  auto* behaviour = shop->AddComponent<Shop>();

  GameObject* canvas = e.CreateObject("Canvas");
  GameObject* panel = e.CreateObject("Panel", canvas->transform());
  GameObject* buy = e.CreateObject("Buy", panel->transform());
  buy->AddComponent<Image>()->color = Color(0.25f, 0.5f, 1.0f, 1.0f);
  // The fixed argument is written as text and converted for the int parameter. The listeners below
  // have no fixed argument and receive the control's own value: a bool, a float or a string.
  buy->AddComponent<Button>()->onClick.AddPersistent(shop, "Buy", "5");

  GameObject* label = e.CreateObject("Score Label", panel->transform());
  behaviour->label = label->AddComponent<Text>();

  GameObject* sound = e.CreateObject("Sound", panel->transform());
  sound->AddComponent<Toggle>()->onValueChanged.AddPersistent(shop, "SetSound");
  GameObject* volume = e.CreateObject("Volume", panel->transform());
  volume->AddComponent<Slider>()->onValueChanged.AddPersistent(shop, "SetVolume");
  GameObject* name = e.CreateObject("Name Field", panel->transform());
  name->AddComponent<InputField>()->onEndEdit.AddPersistent(shop, "SetName");

  // Active but not interactable, so pressing it must fail for a different reason than pressing the
  // hidden button.
  GameObject* greyed = e.CreateObject("Greyed", panel->transform());
  greyed->AddComponent<Button>()->interactable = false;
  GameObject* locked = e.CreateObject("Locked", canvas->transform());
  GameObject* hidden = e.CreateObject("Hidden", locked->transform());
  hidden->AddComponent<Button>()->onClick.AddPersistent(shop, "Buy", "100");
  // Only the parent is switched off, so Hidden is inactive through its place in the hierarchy. If
  // a press got through, its listener would buy 100 and leave a "coins" setting behind.
  locked->SetActive(false);

  GameObject* car = e.CreateObject("Car");
  // Car has no Image, so its colour has to come from the renderer's material.
  car->AddComponent<MeshRenderer>()->sharedMaterials.push_back(std::make_shared<Material>("Paint", Color(1, 0, 0, 1)));

  GameObject* probe = e.CreateObject("Probe");
  // The text sits on the same object, so `text Probe` reads what was recorded.
  probe->AddComponent<Probe>()->out = probe->AddComponent<Text>();
}

class AutomationTest : public testing::SceneFixture {
 protected:
  AutomationTest() {
    // The clock prints local time; pin the zone so the expected text holds anywhere.
    const char* tz = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    if (tz) saved_tz_ = tz;
    // Tells an unset zone from an empty one, so the destructor can restore either state exactly.
    had_tz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    // Makes the C library read the changed TZ. The destructor calls it again for the same reason
    // after restoring the variable.
    tzset();
    // The scene has to be registered before it can be loaded by name.
    engine.scenes().Register("Shop", BuildShopScene);
    LoadNow("Shop");
  }
  ~AutomationTest() override {
    if (had_tz_) setenv("TZ", saved_tz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  // Runs a script; returns the printed lines and sets `exitCode`.
  std::vector<std::string> Run(const std::string& script) {
    std::ostringstream out;
    Automation automation(engine, out, [this] { Step(); });
    std::istringstream in(script);
    exitCode = automation.Run(in);
    std::vector<std::string> lines;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    return lines;
  }

  // Starts at a value that is neither success (0) nor a failed command (1).
  int exitCode = -1;

 private:
  std::string saved_tz_;
  bool had_tz_ = false;
};

// Later rows read what earlier ones left, so this is one script. The press adds 5 and the call 2,
// giving the setting 7. Slider value 2 is stored as 1.0, the top of its range. The double space in
// the name survives because `input` takes the rest of the line. The second `log` is empty because
// reading the log drains it. Clock shifts add up: an hour forward, then a day back from there.
TEST_F(AutomationTest, ScriptDrivesControlsPrefsLogClockAndInput) {
  // An empty second string means that the line prints nothing. Times count frames of 1/60 second:
  // `frames 3` ends at 0.133333, which is 8/60, so five frames ran before it. `wait 0.5` then
  // takes 30 more and ends at 38/60, or 0.633333.
  std::vector<std::pair<std::string, std::string>> steps{
      {"# comments and empty lines are skipped", ""},
      {"", ""},
      {"scene", R"({"scene":"Shop"})"},
      {"press Canvas/Panel/Buy", R"({"ok":true})"},
      {"text \"Score Label\"", R"({"text":"Coins: 5"})"},
      {"call Shop Coins", R"({"value":5})"},
      {"call Shop Buy 2", R"({"ok":true})"},
      {"pref int coins", R"({"key":"coins","type":"int","value":7})"},
      {"toggle Sound off", R"({"ok":true})"},
      {"slider Volume 2", R"({"ok":true})"},
      {"input \"Name Field\" Ann  Lee", R"({"ok":true})"},
      {"text \"Name Field\"", R"({"text":"Ann  Lee"})"},
      {"setpref string motto \"go fast\"", R"({"ok":true})"},
      {"setpref float best 0.1", R"({"ok":true})"},
      {"prefs",
       R"({"prefs":{"best":{"type":"float","value":0.1},"coins":{"type":"int","value":7},)"
       R"("motto":{"type":"string","value":"go fast"},"volume":{"type":"float","value":1.0}}})"},
      {"active Hidden", R"({"active":false})"},
      {"color Buy", R"({"color":[0.25,0.5,1.0,1.0]})"},
      {"color Car", R"({"color":[1.0,0.0,0.0,1.0]})"},
      {"pause on", R"({"ok":true})"},
      {"log",
       R"({"log":[{"level":"info","text":"Bought 5"},{"level":"info","text":"Bought 2"},)"
       R"({"level":"info","text":"Sound off"},{"level":"info","text":"Name Ann  Lee"},)"
       R"({"level":"info","text":"Paused"}]})"},
      {"log", R"({"log":[]})"},
      {"clock +3600", R"({"now":"2026-12-23T05:26:40+00:00"})"},
      {"clock -86400", R"({"now":"2026-12-22T05:26:40+00:00"})"},
      {"tap 10 30", R"({"ok":true})"},
      {"key space", R"({"ok":true})"},
      {"text Probe", R"({"text":"began 10,690;ended 10,690;down space;up space;"})"},
      {"frames 3", R"({"frames":3,"time":0.133333})"},
      {"wait 0.5", R"({"frames":30,"time":0.633333})"},
      {"quit", R"({"ok":true})"},
      {"fly", ""},  // never runs: the script ended at quit
  };
  std::string script;
  std::vector<std::string> expected;
  for (const auto& [command, line] : steps) {
    script += command + "\n";
    // Silent lines are left out of the expectation, so an unexpected answer to one of them shifts
    // the list and fails the comparison.
    if (!line.empty()) expected.push_back(line);
  }
  EXPECT_EQ(Run(script), expected);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Shop");
}

TEST_F(AutomationTest, FailingCommandPrintsErrorAndStopsTheRun) {
  struct Case {
    std::string command;
    std::string says;
  };
  std::vector<Case> cases{
      {"fly away", "unknown command 'fly'"},
      {"frames", "usage: frames N"},
      {"frames many", "whole number"},
      {"press Nowhere", "no object 'Nowhere'"},
      {"press \"Score Label\"", "has no Button"},
      {"press Hidden", "is inactive"},
      {"press Greyed", "not interactable"},
      {"call Shop Fly", "has the operation 'Fly' (it has: Buy"},
      {"call Shop Buy lots", "can't take the argument 'lots'"},
      {"pref double coins", "int, float or string"},
      {"load Nowhere", "no scene named 'Nowhere'"},
      {"screenshot shot.png", "need the window"},
      {"pad sideways 1", "no pad axis 'sideways'"},
      {"pad leftx far", "must be a number"},
      {"pad righttrigger -0.5", "from 0 to 1"},
      {"key down Upp", "no key 'Upp'"},
      {"key down Up", "lower case"},
      {"key up Up", "no key 'Up'"},
      {"key Escape", "no key 'Escape'"},
      {"pad start-button", "no pad button 'start-button'"},
      {"pad down A", "no pad button 'A'"},
      {"pad up shoulder", "dpleft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    auto lines = Run(c.command + "\nsetpref int after 1\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::StartsWith(R"({"error":")"));
    EXPECT_THAT(lines[0], ::testing::HasSubstr(c.says));
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(store.HasKey("after"));
    EXPECT_FALSE(store.HasKey("coins"));
  }
}

// Where things are, what the controls hold and what the player looks through.
// A game controller's sticks, triggers and buttons, as a script holds them.
TEST_F(AutomationTest, PadCommandsHoldAxesAndButtons) {
  // Four commands give four answers. The closing frame lets the engine run once with the new pad
  // state before it is read. A stick accepts negative values, while a trigger is limited to 0 to
  // 1.
  EXPECT_EQ(Run("pad leftx -0.5\npad righttrigger 1\npad down a\nframes 1\n").size(), 4u);
  EXPECT_EQ(exitCode, 0);
  EXPECT_FLOAT_EQ(engine.input().GetPadAxis("leftx"), -0.5f);
  EXPECT_FLOAT_EQ(engine.input().GetPadAxis("righttrigger"), 1.0f);
  EXPECT_TRUE(engine.input().GetKey("pad a"));
  // The button stayed down after the first script ended, so a new interpreter can release it.
  Run("pad up a\nframes 1\n");
  EXPECT_FALSE(engine.input().GetKey("pad a"));
}

TEST_F(AutomationTest, ReadOutsOfPosesControlValuesAndTheCameraOnScreen) {
  GameObject* ball = engine.CreateObject("Ball");
  ball->transform()->localPosition = {1, 2, 3};
  // A quarter turn about y gives a rotation whose y and w are both sin 45° = cos 45°, about
  // 0.7071.
  ball->transform()->SetLocalEulerAngles({0, 90, 0});
  // The body adds "velocity" to the pose. Car has none, so its answer lacks that key.
  ball->AddComponent<Rigidbody>()->SetVelocity({0, 0, 4.5f});
  GameObject* parent = engine.CreateObject("Rig");
  parent->transform()->localPosition = {10, 0, 0};
  GameObject* eye = engine.CreateObject("Eye", parent->transform());
  // The read-out is in world space: the parent's 10,0,0 and this 0,5,0 give 10,5,0.
  eye->transform()->localPosition = {0, 5, 0};
  eye->AddComponent<Camera>()->depth = 1.0f;
  // The camera read-out takes the enabled camera of greatest depth that draws to the screen. This
  // one (5) draws to a texture and Off Camera (9) is disabled, so Eye (1) wins over Low Camera
  // (0).
  engine.CreateObject("Map Camera")->AddComponent<Camera>()->depth = 5.0f;
  engine.FindIncludingInactive("Map Camera")->GetComponent<Camera>()->targetTexture = std::make_shared<Texture>();
  GameObject* off = engine.CreateObject("Off Camera");
  off->AddComponent<Camera>()->depth = 9.0f;
  off->GetComponent<Camera>()->enabled = false;
  engine.CreateObject("Low Camera")->AddComponent<Camera>()->depth = 0.0f;

  // The type of a value follows the control: a number for the slider, a boolean for the toggle, a
  // string for the field.
  EXPECT_EQ(Run("pose Ball\n"
                "pose Car\n"
                "slider Volume 0.25\ntoggle Sound on\ninput \"Name Field\" Ada\n"
                "value Volume\nvalue Sound\nvalue \"Name Field\"\n"
                "camera\n"),
            (std::vector<std::string>{
                R"({"euler":[0.0,90.0,0.0],"position":[1.0,2.0,3.0],"rotation":[0.0,0.70710677,0.0,0.70710677],)"
                R"("velocity":[0.0,0.0,4.5]})",
                R"({"euler":[0.0,0.0,0.0],"position":[0.0,0.0,0.0],"rotation":[0.0,0.0,0.0,1.0]})",
                R"({"ok":true})", R"({"ok":true})", R"({"ok":true})",
                R"({"value":0.25})", R"({"value":true})", R"({"value":"Ada"})",
                R"({"euler":[0.0,0.0,0.0],"name":"Eye","position":[10.0,5.0,0.0],"rotation":[0.0,0.0,0.0,1.0]})",
            }));
  EXPECT_EQ(exitCode, 0);
  // A button holds no value, so asking for one is an error, as is the pose of an unknown object.
  for (const char* bad : {"value Buy", "pose Nowhere"}) {
    auto lines = Run(std::string(bad) + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::StartsWith(R"({"error":")")) << bad;
  }
  // With both eligible cameras gone, the texture camera and the disabled one remain, and neither
  // may be chosen as a substitute.
  engine.DestroyImmediate(eye);
  engine.DestroyImmediate(engine.FindIncludingInactive("Low Camera"));
  EXPECT_THAT(Run("camera\n")[0], ::testing::HasSubstr("no enabled camera draws to the screen"));
}

// No `frames` line separates `load` from `scene`, so the load has to be complete before its answer
// is followed by the next command.
TEST_F(AutomationTest, LoadSwitchesSceneBeforeTheNextCommand) {
  engine.scenes().Register("Track", [](Engine& e) { e.CreateObject("Start Line"); });
  EXPECT_EQ(Run("load Track\nscene\nactive \"Start Line\"\n"),
            (std::vector<std::string>{R"({"ok":true})", R"({"scene":"Track"})", R"({"active":true})"}));
}

}  // namespace
}  // namespace pl
