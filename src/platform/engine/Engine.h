#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/EngineSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace pl {

// The engine's parts that few callers use; who calls engine().input() and the like includes
// the part's own header.
class Application;
class Culture;
class GuiBackend;
struct GuiSkin;
class Input;
class MainThreadQueue;
class Random;
class WallClock;

using PrefabFactory = std::function<GameObject*(Engine&)>;

// Owns every scene object and runs the frame loop (docs/frame-order.md). One engine is current
// at a time; it is the only global state besides the game's two persistent objects.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  // Runs one frame of dt seconds of unscaled time.
  void Frame(float dt);
  // Destroys every object, persistent ones too, with their hooks; the engine stays usable.
  // Call it before tearing down the services and systems those hooks reach.
  void Shutdown();

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Destroys an object (with its children) or a single component at the end of this frame.
  void Destroy(Object* target);
  void Destroy(Object* target, float delaySeconds);
  // Destroys at once; only for tests and the engine's own scene switch.
  void DestroyImmediate(Object* target);
  void DontDestroyOnLoad(GameObject* root);

  // Active objects only, as the platform finds them. A name with "/" is a path from a root.
  GameObject* Find(std::string_view nameOrPath) const;
  // Inactive objects too: what design-time references and the automation reach.
  GameObject* FindIncludingInactive(std::string_view nameOrPath) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag, bool includeInactive = false) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  std::vector<GameObject*> RootObjects() const;
  std::vector<GameObject*> AllObjects() const;

  void RegisterPrefab(const std::string& name, PrefabFactory factory);
  bool HasPrefab(const std::string& name) const;
  // Copies a prefab; the copy's root is named "<name>(Clone)". Null (and a log line) if unknown.
  GameObject* Instantiate(const std::string& prefab, Transform* parent = nullptr);
  GameObject* Instantiate(const std::string& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr) {
    return Instantiate(prefab.name, position, rotation, parent);
  }

  // Awake/OnEnable of components added inside a batch wait until the batch ends, so a builder
  // can fill fields first, as a loaded scene arrives with its fields set.
  void BeginBatch();
  void EndBatch();

  void RaisePause(bool paused);
  void RaiseFocus(bool focused);

  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);
  // Adds a system that the engine owns; it is freed after the engine's last object.
  EngineSystem* AdoptSystem(std::unique_ptr<EngineSystem> system);

  // Platform services by type, owned elsewhere (the program or the test fixture).
  template <typename T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
    services_version_ = NextServicesVersion();
  }
  template <typename T>
  T* Service() const {
    // Hooks ask for services every frame: each type keeps its last answer (per thread) until
    // this engine's services change or another engine asks.
    thread_local struct {
      const Engine* engine = nullptr;
      uint64_t version = 0;
      void* found = nullptr;
    } last;
    if (last.engine == this && last.version == services_version_) return static_cast<T*>(last.found);
    auto it = services_.find(std::type_index(typeid(T)));
    last = {this, services_version_, it == services_.end() ? nullptr : it->second};
    return static_cast<T*>(last.found);
  }

  // Calls `op` on the first behaviour of the object that has it; false when none has.
  bool CallOperation(GameObject* target, const std::string& op, const std::optional<std::string>& arg,
                     OpValue* result = nullptr);

  Time& time() { return time_; }
  Input& input() { return *input_; }
  Application& app() { return *app_; }
  SceneManager& scenes() { return scenes_; }
  Resources& resources() { return resources_; }
  Registry& registry() { return registry_; }
  MainThreadQueue& mainThread() { return *main_thread_; }
  Random& random() { return *random_; }
  WallClock& clock() { return *clock_; }
  Culture& culture() { return *culture_; }
  void SetCulture(Culture c);
  GuiBackend& guiBackend() { return *gui_backend_; }
  void SetGuiBackend(std::unique_ptr<GuiBackend> backend);
  GuiSkin& guiSkin() { return *gui_skin_; }
  Color& guiColor() { return gui_color_; }
  bool inGuiPass() const { return in_gui_pass_; }

  // Internal: the coroutine scheduler's entry points, used by Behaviour.
  CoroutineId StartCoroutine(Behaviour* owner, Coroutine routine);
  void StopCoroutine(CoroutineId id);
  void StopCoroutines(Behaviour* owner);
  size_t runningCoroutines() const;

  // Internal: component bookkeeping, used by GameObject and Behaviour.
  void Attached(Component* component);
  void ActiveChanged(GameObject* go, bool wasActiveInHierarchy);
  void EnabledChanged(Behaviour* b);
  Object* Resolve(uint32_t slot, uint32_t generation) const;
  // Internal: something FindObjectOfType reads changed (objects, components, activity, parents).
  void HierarchyChanged() { ++hierarchy_version_; }
  // Changes with every HierarchyChanged: while it stays, no object's activity or parent changed.
  uint64_t hierarchyVersion() const { return hierarchy_version_; }

 private:
  struct Routine;
  // The last answer of FindObjectOfType per type, good while the hierarchy is unchanged.
  struct FoundObject {
    uint64_t version = 0;
    void* found = nullptr;
    uint32_t slot = 0, generation = 0;
  };
  // The last answer of FindObjectsOfType per type, good while the hierarchy is unchanged.
  struct FoundObjects {
    uint64_t version = 0;
    std::vector<void*> found;
  };
  // Memos are keyed by the type's type_info object: a type with two of them (across shared
  // libraries) only costs a second memo.
  struct TypeKey {
    const std::type_info* type;
    bool includeInactive;
    bool operator==(const TypeKey& o) const { return type == o.type && includeInactive == o.includeInactive; }
  };
  struct TypeKeyHash {
    size_t operator()(const TypeKey& k) const { return std::hash<const void*>()(k.type) ^ (k.includeInactive ? 1u : 0u); }
  };
  void Register(Object* object);
  void Unregister(Object* object);
  void RunPendingStarts();
  void RunFixedStep();
  void ResumeRoutines(bool fixedPhase);
  void Advance(Routine& routine);
  void KillRoutine(Routine& routine);
  void FlushDestroys();
  void FreeObject(GameObject* go);
  // Takes a component out of the frame's lists, the systems and the handle table; the caller
  // frees it.
  void ForgetComponent(Component* c);
  void FreeComponent(Component* c);
  void SwitchScene(const std::string& name);
  void RaiseEnable(Behaviour* b);
  void RaiseDisable(Behaviour* b);
  void AwakeAndEnable(GameObject* go);
  template <typename F>
  void ForEachBehaviour(F&& fn, uint8_t skipIfEmpty = 0);
  GameObject* FindImpl(std::string_view path, bool includeInactive) const;
  GameObject* InstantiateImpl(const std::string& prefab, Transform* parent, const Vec3* position,
                              const Quat* rotation);

  struct Slot {
    uint32_t generation = 0;
    Object* object = nullptr;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  bool behaviours_dirty_ = false;
  std::vector<Behaviour*> pending_start_;
  std::vector<Object*> pending_destroy_;
  struct Delayed {
    double at;
    uint32_t slot, generation;
  };
  std::vector<Delayed> delayed_destroy_;
  int batch_depth_ = 0;
  std::vector<Component*> batch_;

  std::vector<std::unique_ptr<Routine>> routines_;
  CoroutineId next_routine_id_ = 1;
  Routine* running_routine_ = nullptr;

  std::map<std::string, PrefabFactory> prefabs_;
  std::map<std::type_index, void*> services_;
  // Unique to one state of one engine's services, so a kept answer is never another engine's.
  static uint64_t NextServicesVersion();
  uint64_t services_version_ = NextServicesVersion();
  uint64_t hierarchy_version_ = 1;
  mutable std::unordered_map<TypeKey, FoundObject, TypeKeyHash> found_;
  mutable std::unordered_map<TypeKey, FoundObjects, TypeKeyHash> found_all_;
  std::vector<EngineSystem*> systems_;
  std::vector<std::unique_ptr<EngineSystem>> owned_systems_;

  Time time_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Application> app_;
  SceneManager scenes_;
  Resources resources_;
  Registry registry_;
  std::unique_ptr<MainThreadQueue> main_thread_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<WallClock> clock_;
  std::unique_ptr<Culture> culture_;
  std::unique_ptr<GuiBackend> gui_backend_;
  std::unique_ptr<GuiSkin> gui_skin_;
  Color gui_color_{1, 1, 1, 1};
  bool in_gui_pass_ = false;
  Engine* previous_ = nullptr;
};

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  // Game code asks this every frame; the search over every object runs once per change.
  FoundObject& memo = found_[{&typeid(T), includeInactive}];
  if (memo.version == hierarchy_version_ && (!memo.found || Resolve(memo.slot, memo.generation)))
    return static_cast<T*>(memo.found);
  T* result = nullptr;
  for (const auto& go : objects_) {
    if (!go->alive()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* t = go->GetComponent<T>()) {
      result = t;
      break;
    }
  }
  memo = {hierarchy_version_, result, result ? result->slot() : 0u, result ? result->generation() : 0u};
  return result;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  // Asked every frame too: objects made, destroyed, switched or moved all change the version.
  FoundObjects& memo = found_all_[{&typeid(T), includeInactive}];
  std::vector<T*> out;
  if (memo.version == hierarchy_version_) {
    out.reserve(memo.found.size());
    for (void* t : memo.found) out.push_back(static_cast<T*>(t));
    return out;
  }
  for (const auto& go : objects_) {
    if (!go->alive()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (T* t : go->GetComponents<T>()) out.push_back(t);
  }
  memo.version = hierarchy_version_;
  memo.found.assign(out.begin(), out.end());
  return out;
}

// Shorthands for game code: the current engine's parts.
inline Engine& engine() { return Engine::Current(); }
inline Time& GameTime() { return Engine::Current().time(); }

}  // namespace pl
