/*
 * Registers an HTTP client with the engine on construction, polls it from PlatformEvents, and on
 * destruction withdraws the service only if this client still holds it.
 */
#include "platform/http/HttpSystem.h"

#include "platform/engine/Engine.h"

namespace pl {

HttpSystem::HttpSystem(Engine& engine) : engine_(engine) {
  engine_.AddSystem(this);
  engine_.SetService<HttpClient>(&client_);
}

HttpSystem::~HttpSystem() {
  engine_.RemoveSystem(this);
  if (engine_.Service<HttpClient>() == &client_) engine_.SetService<HttpClient>(nullptr);
}

void HttpSystem::PlatformEvents(Engine&) { client_.Poll(); }

}  // namespace pl
