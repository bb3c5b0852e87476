/*
 * Keeps the links between a game object, its components and its transform tree, and tells the
 * current engine when a component is attached or the active flag flips. Effective activity is
 * computed by walking the parents, not stored.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Engine.h"

namespace pl {

Transform* Component::transform() const { return game_object_ ? game_object_->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string empty;
  return game_object_ ? game_object_->name : empty;
}

const std::string& Component::tag() const {
  static const std::string empty;
  return game_object_ ? game_object_->tag : empty;
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->active_self_) return false;
  return active_self_;
}

void GameObject::SetActive(bool active) {
  if (active == active_self_) return;
  // Must be read before the flag changes; afterwards the old effective state is gone.
  bool was = activeInHierarchy();
  active_self_ = active;
  Engine::Current().ActiveChanged(this, was);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->game_object_ = this;
  components_.push_back(std::move(component));
  // Runs after the owner is set, so the hook can already use its object.
  raw->OnAttached();
  Engine::Current().Attached(raw);
  return raw;
}

void GameObject::CollectInChildren(std::vector<GameObject*>& out, bool includeInactive) const {
  // Depth first, in sibling order, the object itself excluded.
  for (Transform* child : transform_->children()) {
    GameObject* go = child->gameObject();
    if (!go->alive()) continue;
    // Skipping a child skips its whole subtree too.
    if (!includeInactive && !go->activeInHierarchy()) continue;
    out.push_back(go);
    go->CollectInChildren(out, includeInactive);
  }
}

}  // namespace pl
