#pragma once

#include "platform/engine/EngineSystem.h"
#include "platform/http/HttpClient.h"

namespace pl {

// Joins an HTTP client to an engine's frame: finished requests call back at the start of the
// frame after they arrive, and the client is the engine's HttpClient service while this lives.
// Create it after the engine and destroy it before the engine.
class HttpSystem : public EngineSystem {
 public:
  explicit HttpSystem(Engine& engine);
  ~HttpSystem() override;
  HttpSystem(const HttpSystem&) = delete;
  HttpSystem& operator=(const HttpSystem&) = delete;

  HttpClient& client() { return client_; }

  void PlatformEvents(Engine&) override;

 private:
  Engine& engine_;
  HttpClient client_;
};

}  // namespace pl
