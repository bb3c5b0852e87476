#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/engine/Application.h"
#include "platform/engine/Culture.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Random.h"
#include "platform/engine/WallClock.h"

namespace pl {
namespace {
Engine* g_current = nullptr;
}

// One started coroutine with the nested ones it waits on. The stack owns the handles: the
// outermost is at the front, and the one at the back is the next to resume.
struct Engine::Routine {
  CoroutineId id = 0;
  Ref<Behaviour> owner;
  std::vector<Coroutine::Handle> stack;
  // Frame number of the last suspension; a next-frame wait is over once the frame count has passed
  // it.
  int suspended_frame = 0;
  // Set as soon as the routine ends or is stopped. The entry itself stays in routines_ until a
  // later sweep, so stopping a routine never shifts the list under a loop.
  bool dead = false;
};

Object* ResolveSlot(uint32_t slot, uint32_t generation) {
  return g_current ? g_current->Resolve(slot, generation) : nullptr;
}

Registry& CurrentRegistry() { return Engine::Current().registry(); }

namespace detail {
double GameTimeNow() { return Engine::Current().time().time(); }
double RealTimeNow() { return Engine::Current().time().realtimeSinceStartup(); }
}  // namespace detail

// Runs while the exception is being handled, so the bare rethrow can sort it by type. The
// exception ends here; Advance learns of it through the failed flag.
void CoroutinePromise::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A coroutine stopped on an exception: ") + e.what());
  } catch (...) {
    Log::Error("A coroutine stopped on an unknown exception");
  }
}

Engine::Engine()
    : input_(std::make_unique<Input>()),
      app_(std::make_unique<Application>()),
      main_thread_(std::make_unique<MainThreadQueue>()),
      random_(std::make_unique<Random>(
          static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()))),
      clock_(std::make_unique<WallClock>()),
      culture_(std::make_unique<Culture>(Culture::FromEnvironment())),
      gui_backend_(std::make_unique<RecordingGuiBackend>()),
      gui_skin_(std::make_unique<GuiSkin>()) {
  slots_.push_back({});  // slot 0 is never handed out
  previous_ = g_current;
  g_current = this;
  time_.steady_start_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Engine::SetCulture(Culture c) { *culture_ = std::move(c); }

Engine::~Engine() {
  // Objects go before the adopted systems, because freeing an object or component still calls
  // Destroying on each registered system.
  Shutdown();
  while (!owned_systems_.empty()) {
    RemoveSystem(owned_systems_.back().get());
    owned_systems_.pop_back();
  }
  if (g_current == this) g_current = previous_;
}

// Makes this engine current first, so that hooks which ask for the current engine reach the one
// being emptied.
void Engine::Shutdown() {
  Engine* outer = g_current;
  g_current = this;
  for (auto& r : routines_) KillRoutine(*r);
  routines_.clear();
  // Children go with their roots; free roots last-created first. Destroy hooks may create
  // objects; those go in the next round.
  for (int round = 0; round < 8 && !objects_.empty(); ++round) {
    // Handles are kept instead of pointers, since a destroy hook may free another root in the
    // list; Resolve then gives null for it.
    std::vector<std::pair<uint32_t, uint32_t>> roots;
    for (auto& go : objects_)
      if (!go->transform()->parent()) roots.emplace_back(go->slot(), go->generation());
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
      if (Object* o = Resolve(it->first, it->second)) DestroyImmediate(o);
    for (auto& r : routines_) KillRoutine(*r);
    routines_.clear();
  }
  std::erase(behaviours_, nullptr);
  behaviours_dirty_ = false;
  pending_start_.clear();
  pending_destroy_.clear();
  g_current = outer ? outer : this;
}

Engine& Engine::Current() {
  if (!g_current) {
    Log::Error("No engine is running: create a pl::Engine before using scene objects");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

uint64_t Engine::NextServicesVersion() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// A handle is good only while its generation matches the slot's. After the slot is freed or
// reused, the old handle reads null instead of reaching the new occupant.
Object* Engine::Resolve(uint32_t slot, uint32_t generation) const {
  if (slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  return s.generation == generation ? s.object : nullptr;
}

// Takes a freed slot if there is one, else appends. The generation rises here and again in
// Unregister: a slot's first object gets 1, freeing it makes 2, and the next object gets 3.
void Engine::Register(Object* object) {
  HierarchyChanged();
  uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  s.generation += 1;
  s.object = object;
  object->slot_ = index;
  object->generation_ = s.generation;
}

void Engine::Unregister(Object* object) {
  HierarchyChanged();
  Slot& s = slots_[object->slot_];
  // The check keeps a second call for the same object from putting its slot on the free list
  // twice.
  if (s.object == object) {
    s.object = nullptr;
    s.generation += 1;  // handles of the old generation now read null
    free_slots_.push_back(object->slot_);
  }
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>();
  GameObject* raw = go.get();
  raw->name = std::move(name);
  raw->scene_ = scenes_.activeSceneName();
  Register(raw);
  objects_.push_back(std::move(go));
  raw->transform_ = raw->AddComponent<Transform>();
  if (parent) raw->transform_->SetParent(parent, false);
  return raw;
}

// Entry point for each new component. Outside a batch, a behaviour on an active object gets Awake
// and OnEnable before this returns; inside one, it waits for EndBatch.
void Engine::Attached(Component* c) {
  Register(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    // Destroy marks only the behaviours present at the time, so one added to a doomed object
    // afterwards takes the mark here.
    if (!c->gameObject()->alive()) b->empty_hooks_ |= Behaviour::kObjectDoomed;
    behaviours_.push_back(b);
    if (batch_depth_ > 0) {
      batch_.push_back(c);
    } else if (c->gameObject()->activeInHierarchy()) {
      b->awoken_ = true;
      b->Awake();
      // Tested after Awake, because Awake may have disabled or destroyed its own component.
      if (b->enabled_ && c->alive()) RaiseEnable(b);
    }
  }
}

void Engine::BeginBatch() { ++batch_depth_; }

// Only the outermost EndBatch does the work. It runs in two passes, so every Awake of the batch
// comes before its first OnEnable, and OnEnable can rely on neighbours being awake.
void Engine::EndBatch() {
  if (--batch_depth_ > 0) return;
  // The list is moved out first because an Awake may instantiate a prefab, which opens and ends a
  // batch of its own on batch_.
  auto batch = std::move(batch_);
  batch_.clear();
  std::vector<Ref<Behaviour>> refs;
  for (Component* c : batch)
    if (auto* b = dynamic_cast<Behaviour*>(c)) refs.emplace_back(b);
  for (auto& r : refs) {
    Behaviour* b = r.get();
    if (!b || b->awoken_ || !b->gameObject()->activeInHierarchy()) continue;
    b->awoken_ = true;
    b->Awake();
  }
  for (auto& r : refs) {
    Behaviour* b = r.get();
    if (!b || !b->awoken_ || !b->alive()) continue;
    if (b->enabled_ && b->gameObject()->activeInHierarchy() && !b->enable_raised_) RaiseEnable(b);
  }
}

// The flag goes up before the hook, so that a call back into the engine from OnEnable does not
// raise it twice. A behaviour toggled off and on before its Start is queued only once.
void Engine::RaiseEnable(Behaviour* b) {
  b->enable_raised_ = true;
  b->OnEnable();
  if (!b->started_ && std::find(pending_start_.begin(), pending_start_.end(), b) == pending_start_.end())
    pending_start_.push_back(b);
}

// Pairs each OnDisable with an earlier OnEnable: a behaviour that was never enabled, or is already
// disabled, gets no call.
void Engine::RaiseDisable(Behaviour* b) {
  if (!b->enable_raised_) return;
  b->enable_raised_ = false;
  b->OnDisable();
}

void Engine::AwakeAndEnable(GameObject* go) {
  std::vector<GameObject*> all{go};
  go->CollectInChildren(all, true);
  for (GameObject* o : all) {
    // A child switched off by itself stays asleep when its parent is activated; it is woken when
    // its own turn comes.
    if (!o->activeInHierarchy()) continue;
    for (Behaviour* b : o->GetComponents<Behaviour>()) {
      if (!b->awoken_) {
        b->awoken_ = true;
        b->Awake();
      }
      if (b->enabled_ && !b->enable_raised_ && b->alive()) RaiseEnable(b);
    }
  }
}

// wasActive is the state in the hierarchy before the change. Switching an object on under an
// inactive parent leaves that state false, so no hook runs.
void Engine::ActiveChanged(GameObject* go, bool wasActive) {
  HierarchyChanged();
  bool now = go->activeInHierarchy();
  if (now == wasActive) return;
  if (batch_depth_ > 0 && now) return;  // EndBatch wakes them
  if (now) {
    AwakeAndEnable(go);
    return;
  }
  std::vector<GameObject*> all{go};
  go->CollectInChildren(all, true);
  for (GameObject* o : all)
    for (Behaviour* b : o->GetComponents<Behaviour>()) {
      RaiseDisable(b);
      StopCoroutines(b);  // routines die when their object is deactivated
    }
}

// Disabling a behaviour raises OnDisable but leaves its coroutines running; deactivating its
// object or freeing it is what stops them.
void Engine::EnabledChanged(Behaviour* b) {
  if (!b->gameObject()->activeInHierarchy()) return;
  if (b->enabled_) {
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
    if (!b->enable_raised_) RaiseEnable(b);
  } else {
    RaiseDisable(b);
  }
}

// Only marks and queues the target; the memory goes in FlushDestroys, so pointers held during the
// frame's passes stay valid. A repeated request is ignored.
void Engine::Destroy(Object* target) {
  if (!target || target->destroy_requested_) return;
  if (dynamic_cast<Transform*>(target)) {
    Log::Warning("A transform cannot be destroyed on its own; destroy its object instead");
    return;
  }
  target->destroy_requested_ = true;
  HierarchyChanged();
  if (auto* go = dynamic_cast<GameObject*>(target)) {
    std::vector<GameObject*> all{go};
    go->CollectInChildren(all, true);
    for (GameObject* o : all) {
      // Children are marked too but not queued, since FreeObject takes them along with the root.
      o->destroy_requested_ = true;
      // The frame passes read this on the behaviour alone, without visiting its object.
      for (const auto& c : o->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->empty_hooks_ |= Behaviour::kObjectDoomed;
    }
  }
  pending_destroy_.push_back(target);
}

void Engine::Destroy(Object* target, float delaySeconds) {
  if (!target) return;
  if (delaySeconds <= 0.0f) return Destroy(target);
  // Stored as a handle, because the target may be destroyed in some other way before its time
  // comes.
  delayed_destroy_.push_back({time_.time() + delaySeconds, target->slot(), target->generation()});
}

void Engine::DestroyImmediate(Object* target) {
  if (!target) return;
  if (auto* go = dynamic_cast<GameObject*>(target)) FreeObject(go);
  else if (auto* c = dynamic_cast<Component*>(target)) FreeComponent(c);
}

void Engine::ForgetComponent(Component* c) {
  // A component destroyed at once while a scene is still being built must not be woken later.
  std::erase(batch_, c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    std::erase(pending_start_, b);
    auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
    if (it != behaviours_.end()) {
      *it = nullptr;
      // The entry was nulled instead of erased, because ForEachBehaviour may be walking the list
      // by index; this flag asks for the gaps to be closed later.
      behaviours_dirty_ = true;
    }
  }
  // Systems hear of the component while its handle still resolves and its memory is still there.
  for (EngineSystem* s : systems_) s->Destroying(c);
  Unregister(c);
}

// The order is OnDisable, then stopping coroutines, then OnDestroy, and only then removal from the
// lists. A behaviour that never had Awake gets no OnDestroy. Erasing the owning pointer frees c,
// so nothing may use it afterwards.
void Engine::FreeComponent(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (c->gameObject()->activeInHierarchy()) RaiseDisable(b);
    StopCoroutines(b);
    if (b->awoken_) b->OnDestroy();
  }
  ForgetComponent(c);
  auto& list = c->gameObject()->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void Engine::FreeObject(GameObject* go) {
  // Children first, deepest last-created first, so parents outlive what hangs on them.
  while (!go->transform()->children().empty()) FreeObject(go->transform()->children().back()->gameObject());
  // Read before the hooks run, so that one of them changing the activity does not alter how the
  // others are treated.
  bool active = go->activeInHierarchy();
  for (Behaviour* b : go->GetComponents<Behaviour>()) {
    if (active) RaiseDisable(b);
    StopCoroutines(b);
  }
  // A second pass, so that all behaviours of the object are disabled before the first OnDestroy.
  // The list is fetched anew because OnDisable may have added or removed components.
  for (Behaviour* b : go->GetComponents<Behaviour>())
    if (b->awoken_) b->OnDestroy();
  // This also lets the child loop of the parent's FreeObject finish, as it runs until children_ is
  // empty.
  if (Transform* p = go->transform()->parent()) std::erase(p->children_, go->transform());
  go->transform_->parent_ = nullptr;
  // Components in reverse order of addition; the transform goes last.
  while (!go->components_.empty()) {
    ForgetComponent(go->components_.back().get());
    go->components_.pop_back();
  }
  for (EngineSystem* s : systems_) s->Destroying(go);
  Unregister(go);
  // Erasing the owning pointer is what frees the object, so it must come last.
  auto it = std::find_if(objects_.begin(), objects_.end(), [go](const auto& p) { return p.get() == go; });
  if (it != objects_.end()) objects_.erase(it);
}

// Moves delayed requests that are due into the queue, then empties the queue. Frame calls it after
// its passes, when no behaviour list is being walked.
void Engine::FlushDestroys() {
  double now = time_.time();
  for (size_t i = 0; i < delayed_destroy_.size();) {
    if (delayed_destroy_[i].at <= now) {
      Object* o = Resolve(delayed_destroy_[i].slot, delayed_destroy_[i].generation);
      // Erased before Destroy is called, and i stays put, because the next entry has moved into
      // its place.
      delayed_destroy_.erase(delayed_destroy_.begin() + static_cast<long>(i));
      if (o) Destroy(o);
    } else {
      ++i;
    }
  }
  // Destroy hooks may ask for more destruction; those go in the same pass.
  while (!pending_destroy_.empty()) {
    auto batch = std::move(pending_destroy_);
    pending_destroy_.clear();
    // All handles are read before the first destruction: if a parent and its child are both
    // queued, freeing the parent would leave the child's pointer dangling.
    std::vector<std::pair<uint32_t, uint32_t>> ids;
    for (Object* o : batch) ids.emplace_back(o->slot(), o->generation());
    for (auto [slot, gen] : ids) {
      Object* o = Resolve(slot, gen);
      if (!o) continue;  // went with a parent
      DestroyImmediate(o);
    }
  }
  if (behaviours_dirty_) {
    std::erase(behaviours_, nullptr);
    behaviours_dirty_ = false;
  }
}

void Engine::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  if (go->transform()->parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects: " + go->name);
    return;
  }
  std::vector<GameObject*> all{go};
  go->CollectInChildren(all, true);
  // SwitchScene looks at the flag on roots only, so a child added later survives with its root
  // even though it is not marked here.
  for (GameObject* o : all) {
    o->persistent_ = true;
    o->scene_ = "DontDestroyOnLoad";
  }
}

// "/A/B" and "A/B" both look for a root named A and then search "B" below it, while plain "A"
// matches at any depth and "/A" only a root. The first match in creation order wins; if the rest
// of the path fails, the next object of that name is tried.
GameObject* Engine::FindImpl(std::string_view path, bool includeInactive) const {
  if (path.empty()) return nullptr;
  bool rooted = path.front() == '/';
  if (rooted) path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (const auto& go : objects_) {
    if (!go->alive() || go->name != first) continue;
    if (slash != std::string_view::npos && go->transform()->parent()) continue;
    if (rooted && go->transform()->parent()) continue;
    GameObject* found = go.get();
    if (slash != std::string_view::npos) {
      Transform* t = go->transform()->Find(path.substr(slash + 1));
      if (!t || !t->gameObject()->alive()) continue;
      found = t->gameObject();
    }
    if (!includeInactive && !found->activeInHierarchy()) continue;
    return found;
  }
  return nullptr;
}

GameObject* Engine::Find(std::string_view p) const { return FindImpl(p, false); }
GameObject* Engine::FindIncludingInactive(std::string_view p) const { return FindImpl(p, true); }

GameObject* Engine::FindWithTag(const std::string& tag) const {
  for (const auto& go : objects_)
    if (go->alive() && go->tag == tag && go->activeInHierarchy()) return go.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag, bool includeInactive) const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_)
    if (go->alive() && go->tag == tag && (includeInactive || go->activeInHierarchy())) out.push_back(go.get());
  return out;
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_)
    if (go->alive() && !go->transform()->parent()) out.push_back(go.get());
  return out;
}

std::vector<GameObject*> Engine::AllObjects() const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_)
    if (go->alive()) out.push_back(go.get());
  return out;
}

void Engine::RegisterPrefab(const std::string& name, PrefabFactory factory) { prefabs_[name] = std::move(factory); }
bool Engine::HasPrefab(const std::string& name) const { return prefabs_.count(name) > 0; }

GameObject* Engine::Instantiate(const std::string& prefab, Transform* parent) {
  return InstantiateImpl(prefab, parent, nullptr, nullptr);
}

GameObject* Engine::Instantiate(const std::string& prefab, Vec3 position, Quat rotation, Transform* parent) {
  return InstantiateImpl(prefab, parent, &position, &rotation);
}

// position and rotation come both or neither; null keeps the placement the factory gave.
GameObject* Engine::InstantiateImpl(const std::string& prefab, Transform* parent, const Vec3* position,
                                    const Quat* rotation) {
  auto it = prefabs_.find(prefab);
  if (it == prefabs_.end()) {
    Log::Error("The prefab you want to instantiate is null: '" + prefab + "' is not registered");
    return nullptr;
  }
  // The batch holds back Awake until the copy has its name, parent and position. The return for an
  // unknown prefab comes before it, so the batch depth stays balanced.
  BeginBatch();
  GameObject* go = it->second(*this);
  if (go) {
    go->name = prefab + "(Clone)";
    if (parent) go->transform()->SetParent(parent, false);
    if (position) go->transform()->SetPositionAndRotation(*position, *rotation);
  }
  EndBatch();
  return go;
}

// Stops at the first behaviour that has the operation and returns what its Invoke returns; later
// behaviours are not tried, even if that is false.
bool Engine::CallOperation(GameObject* target, const std::string& op, const std::optional<std::string>& arg,
                           OpValue* result) {
  if (!target) return false;
  for (Behaviour* b : target->GetComponents<Behaviour>())
    if (registry_.Has(*b, op)) return registry_.Invoke(*b, op, arg, result);
  return false;
}

void Engine::RaisePause(bool paused) {
  app_->isPaused = paused;
  ForEachBehaviour([&](Behaviour* b) { b->OnApplicationPause(paused); });
}

void Engine::RaiseFocus(bool focused) {
  app_->isFocused = focused;
  ForEachBehaviour([&](Behaviour* b) { b->OnApplicationFocus(focused); });
}

void Engine::AddSystem(EngineSystem* s) { systems_.push_back(s); }
// Only unlinks the system; an adopted one stays owned by the engine until the destructor.
void Engine::RemoveSystem(EngineSystem* s) { std::erase(systems_, s); }

EngineSystem* Engine::AdoptSystem(std::unique_ptr<EngineSystem> system) {
  EngineSystem* raw = system.get();
  if (!raw) return nullptr;
  owned_systems_.push_back(std::move(system));
  AddSystem(raw);
  return raw;
}

void Engine::SetGuiBackend(std::unique_ptr<GuiBackend> backend) {
  // Null puts back the recording backend, so the reference from guiBackend() has something to
  // refer to.
  gui_backend_ = backend ? std::move(backend) : std::make_unique<RecordingGuiBackend>();
}

template <typename F>
void Engine::ForEachBehaviour(F&& fn, uint8_t skipIfEmpty) {
  // Behaviours added during the pass wait for the next one; destroyed ones are skipped, and so
  // are those whose hook for this pass is known to be empty.
  size_t count = behaviours_.size();
  // Walks by index because a hook may add a behaviour and make the vector reallocate, which would
  // break iterators.
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || (b->empty_hooks_ & (skipIfEmpty | Behaviour::kObjectDoomed)) || !b->enabled_ || !b->alive() ||
        !b->enable_raised_)
      continue;
    fn(b);
  }
}

// Repeats until the queue is empty, since a Start may enable further behaviours whose Start is
// then due in the same call.
void Engine::RunPendingStarts() {
  while (!pending_start_.empty()) {
    auto batch = std::move(pending_start_);
    pending_start_.clear();
    std::vector<Ref<Behaviour>> refs(batch.begin(), batch.end());
    for (auto& r : refs) {
      Behaviour* b = r.get();
      if (!b || b->started_ || !b->alive()) continue;
      // Dropping it from the queue loses nothing: started_ is still false, so RaiseEnable queues
      // it again.
      if (!b->enabled_ || !b->gameObject()->activeInHierarchy()) {
        // Start waits until the behaviour is first enabled on an active object.
        continue;
      }
      // Set before the call, so that a Start which disables and enables its own behaviour is not
      // queued a second time.
      b->started_ = true;
      b->Start();
    }
  }
}

// Behaviours get FixedUpdate first, then systems step the physics, then routines waiting for the
// fixed step go on, so those see the result of that step.
void Engine::RunFixedStep() {
  time_.in_fixed_step_ = true;
  ForEachBehaviour(
      [](Behaviour* b) {
        if (b->started_) b->FixedUpdate();
      },
      Behaviour::kNoFixedUpdate);
  for (EngineSystem* s : systems_) s->PhysicsStep(*this, time_.fixedDeltaTime);
  ResumeRoutines(true);
  time_.fixed_time_ += time_.fixedDeltaTime;
  time_.in_fixed_step_ = false;
}

void Engine::Frame(float dt) {
  Engine* outer = g_current;
  g_current = this;

  time_.frame_count_ += 1;
  float unscaled = std::min(dt, time_.maximumDeltaTime);
  time_.unscaled_delta_time_ = dt;
  time_.unscaled_time_ += dt;
  time_.delta_time_ = unscaled * time_.timeScale;
  time_.time_ += time_.delta_time_;

  input_->BeginFrame();
  for (EngineSystem* s : systems_) s->PlatformEvents(*this);
  main_thread_->Drain();

  RunPendingStarts();

  time_.fixed_accumulator_ += time_.delta_time_;
  while (time_.fixed_accumulator_ >= time_.fixedDeltaTime - 1e-9 && time_.fixedDeltaTime > 0.0f) {
    time_.fixed_accumulator_ -= time_.fixedDeltaTime;
    RunFixedStep();
    RunPendingStarts();
  }
  for (EngineSystem* s : systems_) s->AfterFixedSteps(*this);

  ForEachBehaviour(
      [](Behaviour* b) {
        if (b->started_) b->Update();
      },
      Behaviour::kNoUpdate);
  ResumeRoutines(false);
  RunPendingStarts();
  ForEachBehaviour(
      [](Behaviour* b) {
        if (b->started_) b->LateUpdate();
      },
      Behaviour::kNoLateUpdate);

  for (EngineSystem* s : systems_) s->BeginRender(*this);
  gui_color_ = Color{1, 1, 1, 1};
  in_gui_pass_ = true;
  gui_backend_->BeginPass();
  ForEachBehaviour(
      [](Behaviour* b) {
        if (b->started_) b->OnGUI();
      },
      Behaviour::kNoGui);
  gui_backend_->EndPass();
  in_gui_pass_ = false;
  for (EngineSystem* s : systems_) s->EndRender(*this);

  FlushDestroys();
  std::string next = scenes_.EndFrame();
  if (!next.empty()) SwitchScene(next);

  g_current = outer ? outer : this;
}

// Frees the roots that are not persistent, with their children, then builds the new scene in a
// batch so that its behaviours wake together once it is complete.
void Engine::SwitchScene(const std::string& name) {
  std::vector<GameObject*> doomed;
  for (auto& go : objects_)
    if (!go->persistent_ && !go->transform()->parent()) doomed.push_back(go.get());
  std::vector<std::pair<uint32_t, uint32_t>> ids;
  for (GameObject* go : doomed) ids.emplace_back(go->slot(), go->generation());
  for (auto [slot, gen] : ids)
    if (Object* o = Resolve(slot, gen)) DestroyImmediate(o);
  if (behaviours_dirty_) {
    std::erase(behaviours_, nullptr);
    behaviours_dirty_ = false;
  }
  // Set before the build, because CreateObject stamps the active scene's name on each new object.
  scenes_.active_ = name;
  int index = scenes_.IndexOf(name);
  BeginBatch();
  // A name that is not in the list builds nothing, which leaves only the persistent objects.
  if (index >= 0 && scenes_.scenes_[index].build) scenes_.scenes_[index].build(*this);
  EndBatch();
  scenes_.Activated(name);
}

// Runs the routine up to its first wait before returning. Ids start at 1, and 0 means it was not
// started.
CoroutineId Engine::StartCoroutine(Behaviour* owner, Coroutine routine) {
  if (!routine.valid()) return 0;
  if (!owner || !owner->gameObject()->activeInHierarchy()) {
    Log::Warning("Coroutine couldn't be started because the object is inactive");
    return 0;
  }
  auto r = std::make_unique<Routine>();
  r->id = next_routine_id_++;
  r->owner = owner;
  r->stack.push_back(routine.release());
  r->suspended_frame = time_.frame_count_;
  // Stays valid if the body starts more coroutines, since a growing routines_ moves the owning
  // pointers and not the routines.
  Routine* raw = r.get();
  routines_.push_back(std::move(r));
  CoroutineId id = raw->id;
  Advance(*raw);
  return id;
}

// Resumes the innermost coroutine until one really has to wait. If a parent yields a child, the
// child is pushed and runs at once; when it finishes it is popped, and the parent goes on within
// the same call.
void Engine::Advance(Routine& r) {
  Routine* outer = running_routine_;
  running_routine_ = &r;
  while (!r.stack.empty() && !r.dead) {
    Coroutine::Handle h = r.stack.back();
    h.resume();
    if (r.dead) break;
    if (h.done()) {
      // Read before destroy, which frees the promise. A failed child ends the whole routine, its
      // parents included.
      bool failed = h.promise().failed;
      h.destroy();
      r.stack.pop_back();
      if (failed) {
        KillRoutine(r);
        break;
      }
      continue;  // the parent goes on at once
    }
    auto& p = h.promise();
    if (p.wait.kind == CoroutineWait::Kind::Child && p.child) {
      r.stack.push_back(p.child);
      p.child = {};
      continue;  // a nested routine starts at once
    }
    break;
  }
  r.suspended_frame = time_.frame_count_;
  if (r.stack.empty()) r.dead = true;
  // Must be restored before the kill below, because KillRoutine frees nothing while r is still the
  // running routine.
  running_routine_ = outer;
  if (r.dead) KillRoutine(r);
}

void Engine::KillRoutine(Routine& r) {
  r.dead = true;
  if (running_routine_ == &r) return;  // freed when its resume returns
  // Innermost first, so a child's frame is gone before that of the parent waiting on it.
  for (auto it = r.stack.rbegin(); it != r.stack.rend(); ++it) it->destroy();
  r.stack.clear();
}

// Called with true after each fixed step and with false once per frame after Update. The count is
// taken up front, so routines started during the pass are not resumed by it.
void Engine::ResumeRoutines(bool fixedPhase) {
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    Routine& r = *routines_[i];
    if (r.dead || r.stack.empty()) continue;
    Behaviour* owner = r.owner.get();
    if (!owner || !owner->alive()) {
      KillRoutine(r);
      continue;
    }
    const CoroutineWait& w = r.stack.back().promise().wait;
    bool ready = false;
    switch (w.kind) {
      case CoroutineWait::Kind::FixedUpdate: ready = fixedPhase; break;
      // A routine suspended during Update of frame 7 is passed over when frame 7 resumes routines,
      // and goes on in frame 8.
      case CoroutineWait::Kind::NextFrame: ready = !fixedPhase && r.suspended_frame < time_.frame_count_; break;
      case CoroutineWait::Kind::None: ready = !fixedPhase && r.suspended_frame < time_.frame_count_; break;
      case CoroutineWait::Kind::Seconds: ready = !fixedPhase && time_.time_ >= w.until - 1e-9; break;
      case CoroutineWait::Kind::RealSeconds: ready = !fixedPhase && time_.realtimeSinceStartup() >= w.until - 1e-9; break;
      case CoroutineWait::Kind::Until: ready = !fixedPhase && w.predicate && w.predicate(); break;
      case CoroutineWait::Kind::Child: break;
    }
    if (ready) {
      // Clears the finished wait before the body runs, since the body sets the next one.
      r.stack.back().promise().wait = {};
      Advance(r);
    }
  }
  // An entry goes only once its handles are destroyed; a routine that is dead but still has frames
  // on its stack is kept.
  std::erase_if(routines_, [](const auto& r) { return r->dead && r->stack.empty(); });
}

void Engine::StopCoroutine(CoroutineId id) {
  for (auto& r : routines_)
    if (r->id == id) KillRoutine(*r);
}

void Engine::StopCoroutines(Behaviour* owner) {
  for (auto& r : routines_)
    if (!r->dead && r->owner.get() == owner) KillRoutine(*r);
}

// Dead entries may linger until the next sweep, so the size of the list would be too high.
size_t Engine::runningCoroutines() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (!r->dead) ++n;
  return n;
}

}  // namespace pl
