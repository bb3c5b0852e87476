#pragma once

#include <string>
#include <typeinfo>

#include "platform/engine/Object.h"

namespace pl {

class GameObject;
class Transform;

// A part attached to a scene object. The object owns it; others hold `Ref`s to it.
class Component : public Object {
 public:
  GameObject* gameObject() const { return game_object_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;

  template <typename T>
  T* GetComponent() const;

 protected:
  // Called once when attached, before any behaviour hook; lets a component set up its defaults.
  virtual void OnAttached() {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* game_object_ = nullptr;
};

}  // namespace pl
