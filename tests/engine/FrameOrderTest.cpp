#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Application.h"
#include "platform/engine/MainThreadQueue.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

// Null outside an EngineTest body, which makes Trace do nothing. The fixture's destructor clears
// it before the trace vector goes, so hooks that fire during engine teardown do not write to a
// dead vector.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

class Probe : public Behaviour {
  PL_BEHAVIOUR(Probe)
 public:
  // Copied into each trace line, so a changed id shows whether a hook ran before or after the
  // change.
  std::string id = "p";
  void Awake() override { Trace(id + ".Awake"); }
  void OnEnable() override { Trace(id + ".OnEnable"); }
  void Start() override { Trace(id + ".Start"); }
  void FixedUpdate() override { Trace(id + ".FixedUpdate"); }
  void Update() override { Trace(id + ".Update"); }
  void LateUpdate() override { Trace(id + ".LateUpdate"); }
  void OnGUI() override { Trace(id + ".OnGUI"); }
  void OnDisable() override { Trace(id + ".OnDisable"); }
  void OnDestroy() override { Trace(id + ".OnDestroy"); }
};

class Routines : public Behaviour {
  PL_BEHAVIOUR(Routines)
 public:
  int counter = 0;
  // Passes through each kind of wait in turn. The code up to the first co_await runs inside
  // StartCoroutine itself; awaiting Nested holds this routine until the nested one has finished.
  Coroutine Seconds() {
    Trace("r.begin");
    co_await WaitForSeconds{0.5f};
    Trace("r.after-0.5s");
    co_await NextFrame{};
    Trace("r.next-frame");
    co_await Nested();
    Trace("r.after-nested");
  }
  Coroutine Nested() {
    Trace("n.begin");
    co_await WaitForFixedUpdate{};
    Trace("n.fixed");
  }
  // Counts once when started and once per frame after that, so the counter tells how often it was
  // resumed.
  Coroutine Forever() {
    for (;;) {
      ++counter;
      co_await NextFrame{};
    }
  }
};

class EngineTest : public testing::SceneFixture {
 protected:
  EngineTest() { g_trace = &trace; }
  ~EngineTest() override { g_trace = nullptr; }
  std::vector<std::string> trace;
};

TEST_F(EngineTest, HooksRunInTheDocumentedOrder) {
  auto* go = engine.CreateObject("A");
  go->AddComponent<Probe>();
  // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  trace.clear();
  // A frame of 0.02 s holds exactly one fixed step, and Start comes before it.
  engine.Frame(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate", "p.OnGUI"}));
  trace.clear();
  engine.Frame(0.01f);  // less than a fixed step: no FixedUpdate
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnGUI"}));
  trace.clear();
  engine.Frame(0.05f);  // 0.01 carried + 0.05 = three fixed steps
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "p.FixedUpdate"), 3);
}

TEST_F(EngineTest, BuilderBatchDefersAwakeUntilFieldsAreSet) {
  engine.scenes().Register("S", [](Engine& e) {
    // Adding the component inside a scene builder does not wake it yet. The id is set afterwards,
    // and the trace shows "set.Awake", so the hook saw the finished field.
    auto* p = e.CreateObject("A")->AddComponent<Probe>();
    Trace("built");
    p->id = "set";
  });
  LoadNow("S");
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[0], "built");
  EXPECT_EQ(trace[1], "set.Awake");
  EXPECT_EQ(trace[2], "set.OnEnable");
  EXPECT_EQ(engine.scenes().activeSceneName(), "S");
}

TEST_F(EngineTest, InactiveObjectsWakeOnFirstActivation) {
  auto* go = engine.CreateObject("A");
  go->SetActive(false);
  // Adding a component to an inactive object calls none of its hooks, not even Awake, until the
  // object is first activated.
  go->AddComponent<Probe>();
  Step();
  EXPECT_TRUE(trace.empty());
  go->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  trace.clear();
  go->SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.OnDisable"}));
}

TEST_F(EngineTest, DestroyHappensAtTheEndOfTheFrameAndRefsReadNull) {
  auto* parent = engine.CreateObject("Parent");
  auto* child = engine.CreateObject("Child", parent->transform());
  auto* probe = child->AddComponent<Probe>();
  Ref<GameObject> parentRef(parent), childRef(child);
  Ref<Probe> probeRef(probe);
  Step();
  // Clears the Update from the step above, so the count of zero below concerns the time after
  // Destroy.
  trace.clear();

  engine.Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the frame ends
  EXPECT_EQ(engine.Find("Parent"), nullptr) << "a destroyed object is no longer found";
  // Destroying the parent takes the child and its components along, so all three handles read
  // null.
  Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
  // A handle whose target has died still counts as assigned, which sets it apart from one that was
  // never filled.
  EXPECT_TRUE(probeRef.assigned());
  EXPECT_EQ(trace.back(), "p.OnDestroy");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "p.Update"), 0) << "no update after destruction was asked for";

  // A new object reusing the slot does not revive the old handle.
  engine.CreateObject("New");
  EXPECT_FALSE(parentRef);
}

// The engine stops calling a hook once its empty default has run; the others keep coming.
class LateOnly : public Behaviour {
  PL_BEHAVIOUR(LateOnly)
 public:
  int late = 0, gui = 0;
  void LateUpdate() override { ++late; }
  void OnGUI() override { ++gui; }
};
// Whether a hook is skipped has to be decided for the concrete type. If LateOnly's empty Update
// were remembered for this class as well, updates would stop rising.
class LateAndUpdate : public LateOnly {
  PL_BEHAVIOUR(LateAndUpdate)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

TEST_F(EngineTest, SkippingEmptyHooksKeepsEveryOverriddenOne) {
  auto* a = engine.CreateObject("A")->AddComponent<LateOnly>();
  auto* b = engine.CreateObject("B")->AddComponent<LateAndUpdate>();
  // Several frames are needed, because skipping starts after the first call to an empty default.
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(a->late, 4);
  EXPECT_EQ(a->gui, 4);
  EXPECT_EQ(b->late, 4);
  EXPECT_EQ(b->gui, 4);
  EXPECT_EQ(b->updates, 4) << "a derived class's override is called though its base has none";
}

TEST_F(EngineTest, DestroyingOneComponentKeepsTheObject) {
  auto* go = engine.CreateObject("A");
  auto* probe = go->AddComponent<Probe>();
  Ref<Probe> ref(probe);
  engine.Destroy(probe);
  Step();
  EXPECT_FALSE(ref);
  EXPECT_NE(engine.Find("A"), nullptr);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
}

TEST_F(EngineTest, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
  engine.scenes().Register("One", [](Engine& e) { e.CreateObject("FromOne"); });
  engine.scenes().Register("Two", [](Engine& e) { e.CreateObject("FromTwo"); });
  LoadNow("One");
  auto* keeper = engine.CreateObject("Keeper");
  auto* kid = engine.CreateObject("KeeperChild", keeper->transform());
  // Marking the parent is enough: the child survives the load with it, and both keep their
  // addresses.
  engine.DontDestroyOnLoad(keeper);
  LoadNow("Two");
  EXPECT_EQ(engine.Find("FromOne"), nullptr);
  EXPECT_NE(engine.Find("FromTwo"), nullptr);
  EXPECT_EQ(engine.Find("Keeper"), keeper);
  EXPECT_EQ(engine.Find("Keeper/KeeperChild"), kid);
  // Indices follow the order of registration, so "Two" is 1.
  EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
  // An unknown scene name is refused with an error, and the call returns false.
  EXPECT_FALSE(engine.scenes().LoadScene("Nope"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nope"));
}

TEST_F(EngineTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  engine.scenes().Register("Start", [](Engine&) {});
  engine.scenes().Register("Target", [](Engine& e) { e.CreateObject("InTarget"); });
  LoadNow("Start");
  auto op = engine.scenes().LoadSceneAsync("Target");
  ASSERT_TRUE(op);
  // Set before any step, while the load cannot yet have switched scenes.
  op->allowSceneActivation = false;
  float last = 0.0f;
  for (int i = 0; i < 30; ++i) {
    Step();
    // Progress may stand still but must not go back.
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine.scenes().activeSceneName(), "Start");
  op->allowSceneActivation = true;
  // Once allowed, a single step finishes the load and makes the new scene's objects findable.
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_NE(engine.Find("InTarget"), nullptr);
}

TEST_F(EngineTest, CoroutinesWaitGameTimeFramesFixedStepsAndNest) {
  auto* r = engine.CreateObject("R")->AddComponent<Routines>();
  r->StartCoroutine(r->Seconds());
  EXPECT_EQ(trace, (std::vector<std::string>{"r.begin"}));
  // Stops short of half a second, so the routine must still be waiting. The loop that follows goes
  // on frame by frame and gives up at one second.
  StepSeconds(0.45f);
  EXPECT_EQ(trace.size(), 1u);
  while (trace.size() < 2 && engine.time().time() < 1.0) Step();
  EXPECT_EQ(trace.back(), "r.after-0.5s");
  EXPECT_GE(engine.time().time(), 0.5 - 1e-6);
  // The wait ends in the first frame at or after 0.5 s, less than a sixtieth of a second late. The
  // tiny tolerance above allows for rounding when frame times are summed.
  EXPECT_LT(engine.time().time(), 0.5 + 1.0 / 60.0);
  Step();
  // next frame, then the nested routine starts at once and waits for a fixed step
  EXPECT_EQ(trace[2], "r.next-frame");
  EXPECT_EQ(trace[3], "n.begin");
  // Longer than the 0.02 s fixed step, so one is sure to fall within it. The outer routine resumes
  // right after the nested one ends.
  StepSeconds(0.05f);
  EXPECT_EQ(trace[4], "n.fixed");
  EXPECT_EQ(trace[5], "r.after-nested");
  EXPECT_EQ(engine.runningCoroutines(), 0u);
}

TEST_F(EngineTest, CoroutinesStopWithTheirObjectAndOnRequest) {
  auto* go = engine.CreateObject("R");
  auto* r = go->AddComponent<Routines>();
  CoroutineId id = r->StartCoroutine(r->Forever());
  Step(3);
  // One count from StartCoroutine itself and three from the three steps.
  EXPECT_EQ(r->counter, 4);
  r->StopCoroutine(id);
  Step(3);
  // No count is added after the stop, though the object stays active.
  EXPECT_EQ(r->counter, 4);

  r->StartCoroutine(r->Forever());
  go->SetActive(false);  // deactivation ends routines
  go->SetActive(true);
  Step(2);
  // Starting adds one, giving 5. Deactivation then ends the routine, and activating the object
  // again does not resume it.
  EXPECT_EQ(r->counter, 5);
  r->StartCoroutine(r->Forever());
  engine.Destroy(go);
  Step(2);
  EXPECT_EQ(engine.runningCoroutines(), 0u);
}

TEST_F(EngineTest, TimeScaleZeroFreezesGameTimeWaits) {
  auto* r = engine.CreateObject("R")->AddComponent<Routines>();
  r->StartCoroutine(r->Seconds());
  engine.time().timeScale = 0.0f;
  Step(120);
  // Game time stands still, so the half-second wait never ends and "r.begin" stays the sole entry.
  EXPECT_EQ(trace.size(), 1u);
  // Real time ignores the scale: 120 steps of a sixtieth make 2 seconds.
  EXPECT_NEAR(engine.time().realtimeSinceStartup(), 2.0, 1e-3);
}

TEST_F(EngineTest, FindsActiveObjectsOnlyButDesignReferencesReachInactiveOnes) {
  auto* root = engine.CreateObject("Root");
  auto* panel = engine.CreateObject("Panel", root->transform());
  panel->tag = "Hud";
  panel->AddComponent<Probe>();
  panel->SetActive(false);
  // Lookups by name, tag and type pass over the inactive panel, while the explicit search and the
  // parent's transform still reach it.
  EXPECT_EQ(engine.Find("Panel"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Hud"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(engine.FindIncludingInactive("Root/Panel"), panel);
  EXPECT_EQ(root->transform()->Find("Panel"), panel->transform());
  panel->SetActive(true);
  EXPECT_EQ(engine.FindWithTag("Hud"), panel);
  EXPECT_NE(engine.FindObjectOfType<Probe>(), nullptr);
}

TEST_F(EngineTest, PrefabCopiesAreNamedClone) {
  engine.RegisterPrefab("Car", [](Engine& e) {
    auto* go = e.CreateObject("Car");
    e.CreateObject("Body", go->transform());
    // The builder returns the root object, which is the one Instantiate renames and places.
    return go;
  });
  // The quaternion takes w first, so this is no rotation.
  auto* copy = engine.Instantiate("Car", Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Car(Clone)");
  EXPECT_EQ(copy->transform()->position(), Vec3(1, 2, 3));
  EXPECT_NE(copy->transform()->Find("Body"), nullptr);
  // An unknown prefab name gives null and does not throw.
  EXPECT_EQ(engine.Instantiate("Missing"), nullptr);
}

TEST_F(EngineTest, MainThreadQueueRunsPostsFromOtherThreadsInOrder) {
  std::vector<int> seen;
  std::thread t([&] {
    // The index is captured by value, since the loop has moved on by the time the post runs. The
    // posts themselves run on the main thread, so the vector is written by one thread.
    for (int i = 0; i < 100; ++i) engine.mainThread().Post([&seen, i] { seen.push_back(i); });
  });
  // Joining first means all hundred posts are queued and still none has run; they wait for the
  // next frame.
  t.join();
  EXPECT_TRUE(seen.empty());
  Step();
  ASSERT_EQ(seen.size(), 100u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(EngineTest, OpenUrlAllowsOnlyWebAndStoreLinks) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"https://example.org/x", true},  {"http://example.org", true},  {"market://details?id=a.b", true},
               {"file:///etc/passwd", false},    {"javascript:alert(1)", false}, {"", false},
               {"https://x\n--flag", false}};
  for (const auto& c : cases) EXPECT_EQ(engine.app().OpenURL(c.url), c.ok) << c.url;
  // Just the three accepted links are recorded; refused ones leave a warning instead.
  EXPECT_EQ(engine.app().openedUrls().size(), 3u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "file:///etc/passwd"));
}

}  // namespace
}  // namespace pl

namespace pl {
namespace {

class Capturing : public Behaviour {
  PL_BEHAVIOUR(Capturing)
 public:
  int seen = 0;
  Coroutine Run() {
    // Both conditions hold a share of this value, so freeing a condition twice or too early would
    // damage the count or the number read later.
    auto data = std::make_shared<int>(7);
    // Ready at once: the awaiter's captures must survive and be freed exactly once.
    auto seven = [data] { return *data == 7; };
    co_await WaitUntil{seven};
    seen += *data;
    // The value stays 7, so this condition never holds. The routine remains suspended here, and
    // its captures are released when the engine drops it.
    auto eight = [data] { return *data == 8; };
    co_await WaitUntil{eight};
    seen += *data;
  }
};

TEST_F(EngineTest, WaitUntilWithCapturesIsFreedOnce) {
  auto* c = engine.CreateObject("C")->AddComponent<Capturing>();
  c->StartCoroutine(c->Run());
  Step();
  EXPECT_EQ(c->seen, 7);
  // More frames re-test the second condition; seen staying at 7 shows that the last addition never
  // ran.
  Step(3);
  EXPECT_EQ(c->seen, 7);
}

}  // namespace
}  // namespace pl
