#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Transform.h"

namespace pl {

class Behaviour;

namespace detail {
// Whether a component of c's class can be a T. A failed dynamic_cast walks the class tree, and
// searches ask it of every component they pass, mostly of the same few classes: the answer is
// remembered per class (a small table per T and thread; a clash only means asking again).
template <typename T>
bool MayBe(const Component& c) {
  struct Seen {
    const std::type_info* type;
    bool is;
  };
  thread_local Seen seen[64] = {};
  const std::type_info* type = &typeid(c);
  Seen& slot = seen[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
  if (slot.type != type) slot = {type, dynamic_cast<const T*>(&c) != nullptr};
  return slot.is;
}
}  // namespace detail

// A scene object's layer, read and set as an int. Setting a different value counts one layer
// change in the process (`changes()`): the physics world looks at its colliders' layers only
// after one, not every step.
class ObjectLayer {
 public:
  ObjectLayer() = default;
  ObjectLayer(const ObjectLayer&) = default;
  ObjectLayer& operator=(int value) {
    if (value != value_) {
      value_ = value;
      changes_.fetch_add(1, std::memory_order_relaxed);
    }
    return *this;
  }
  ObjectLayer& operator=(const ObjectLayer& other) { return *this = other.value_; }
  operator int() const { return value_; }
  static uint64_t changes() { return changes_.load(std::memory_order_relaxed); }

 private:
  int value_ = 0;
  inline static std::atomic<uint64_t> changes_{0};
};

// A scene object: name, tag, layer, active flag, a transform and its components.
class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  ObjectLayer layer;
  // Placed once by the scene and never moved while it runs, with everything under it (scenery).
  // The physics world reads the poses of such colliders when they enter the simulation and after
  // the hierarchy changes, not every step.
  bool isStatic = false;

  Transform* transform() const { return transform_; }

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const;
  // Raises OnEnable/OnDisable on the behaviours whose effective state changes.
  void SetActive(bool active);

  const std::string& sceneName() const { return scene_; }
  bool persistent() const { return persistent_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  bool CompareTag(const std::string& t) const { return tag == t; }

 private:
  friend class Engine;
  friend class Transform;
  Component* Attach(std::unique_ptr<Component> component);

 public:
  // Appends every descendant, depth first in sibling order (the object itself excluded).
  void CollectInChildren(std::vector<GameObject*>& out, bool includeInactive) const;

 private:
  Transform* transform_ = nullptr;
  // Kept in attachment order, which decides which match GetComponent returns first.
  std::vector<std::unique_ptr<Component>> components_;
  // The object's own flag only; an inactive ancestor still makes it inactive in the hierarchy.
  bool active_self_ = true;
  bool persistent_ = false;
  std::string scene_;
};

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  // Keeps the typed pointer before ownership moves away, as Attach returns only a Component*.
  T* raw = owned.get();
  // Types without kTypeName skip the registry; for the others this comes before Attach, and so
  // before OnAttached runs.
  if constexpr (requires { T::kTypeName; }) CurrentRegistry().EnsureBound<T>();
  Attach(std::move(owned));
  return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (c->alive() && detail::MayBe<T>(*c))
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (c->alive() && detail::MayBe<T>(*c))
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // The list starts with this object, whose own active flag is not tested, so an inactive object
  // still finds its own components. Its descendants are then left out unless includeInactive is
  // set.
  std::vector<GameObject*> all{const_cast<GameObject*>(this)};
  CollectInChildren(all, includeInactive);
  for (GameObject* go : all)
    if (T* t = go->GetComponent<T>()) return t;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<GameObject*> all{const_cast<GameObject*>(this)};
  CollectInChildren(all, includeInactive);
  std::vector<T*> out;
  for (GameObject* go : all)
    for (T* t : go->GetComponents<T>()) out.push_back(t);
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  // Starts at this object's own transform, so its own component wins over an ancestor's; inactive
  // objects are searched as well.
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  // Defined here because the call needs the complete GameObject; a component not yet attached gets
  // null.
  return game_object_ ? game_object_->GetComponent<T>() : nullptr;
}

// Shows or hides the object a reference names; an unset or destroyed one is left alone.
inline void SetShown(const Ref<GameObject>& object, bool shown) {
  if (GameObject* go = object.get()) go->SetActive(shown);
}

}  // namespace pl
