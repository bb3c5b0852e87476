/*
 * Forwards a design-time listener to the current engine, with its fixed argument taking precedence
 * over the event's value.
 */
#include "platform/engine/Event.h"

#include "platform/engine/Engine.h"

namespace pl {

void InvokePersistent(const PersistentCall& call, const std::optional<std::string>& eventArg) {
  GameObject* target = call.target.get();
  if (!target) return;
  Engine::Current().CallOperation(target, call.op, call.arg ? call.arg : eventArg);
}

}  // namespace pl
