#pragma once

#include <cstdint>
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
  // The four per-frame hooks: the empty versions here tell the engine to stop calling them on
  // this behaviour, so an override never calls Behaviour's own version of one of these.
  virtual void Update() { empty_hooks_ |= kNoUpdate; }
  virtual void FixedUpdate() { empty_hooks_ |= kNoFixedUpdate; }
  virtual void LateUpdate() { empty_hooks_ |= kNoLateUpdate; }
  virtual void OnGUI() { empty_hooks_ |= kNoGui; }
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
  // kObjectDoomed: the object is to be destroyed at the end of the frame.
  enum : uint8_t { kNoUpdate = 1, kNoFixedUpdate = 2, kNoLateUpdate = 4, kNoGui = 8, kObjectDoomed = 16 };
  uint8_t empty_hooks_ = 0;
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
