/*
 * Connects a behaviour to the current Engine, which is told of enabled changes, runs the routines
 * and holds the registry of bound operations. SendMessage looks up each behaviour on the object in
 * that registry and skips those without the operation.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/Engine.h"

namespace pl {

void Behaviour::SetEnabled(bool on) {
  // Setting the same value again must not notify the engine.
  if (on == enabled_) return;
  enabled_ = on;
  Engine::Current().EnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

CoroutineId Behaviour::StartCoroutine(Coroutine routine) {
  return Engine::Current().StartCoroutine(this, std::move(routine));
}

void Behaviour::StopCoroutine(CoroutineId id) { Engine::Current().StopCoroutine(id); }
void Behaviour::StopAllCoroutines() { Engine::Current().StopCoroutines(this); }

void Behaviour::SendMessage(const std::string& op, const std::string& arg) const {
  Engine& e = Engine::Current();
  // An empty argument reaches the operation as no argument at all.
  std::optional<std::string> a = arg.empty() ? std::nullopt : std::optional<std::string>(arg);
  for (Behaviour* b : gameObject()->GetComponents<Behaviour>())
    if (e.registry().Has(*b, op)) e.registry().Invoke(*b, op, a);
}

}  // namespace pl
