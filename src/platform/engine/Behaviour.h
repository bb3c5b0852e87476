#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"

namespace pl {

class Collider;

// Base of the game's classes. The engine calls the hooks in the order of docs/frame-order.md.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  // Raises OnEnable/OnDisable when the effective state changes.
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // The type name under which this behaviour's bound operations are registered.
  virtual const char* TypeName() const = 0;

  CoroutineId StartCoroutine(Coroutine routine);
  void StopCoroutine(CoroutineId id);
  void StopAllCoroutines();

  // Calls the bound operation `op` on every behaviour of this object that has it.
  void SendMessage(const std::string& op, const std::string& arg = {}) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnCollisionEnter(Collider* /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_raised_ = false;
};

// Gives a behaviour class its registry name: `class GarageController : public Behaviour { PL_BEHAVIOUR(GarageController) ... }`.
#define PL_BEHAVIOUR(Name)                                      \
 public:                                                         \
  static constexpr const char* kTypeName = #Name;               \
  const char* TypeName() const override { return kTypeName; } \
                                                                 \
 private:

}  // namespace pl
