#pragma once

#include <memory>

#include "platform/net/Transport.h"

namespace pl {

// Clients and a server in one process and one thread, without sockets: what the tests run a
// room server and its clients on. Packets wait in queues until the other side polls.
class LoopbackNetwork {
 public:
  LoopbackNetwork();
  ~LoopbackNetwork();
  LoopbackNetwork(const LoopbackNetwork&) = delete;
  LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

  ServerTransport& server();
  // A new client link to the server; it may outlive the network (it then stays disconnected).
  // The server sees it come from `fromAddress` (none when empty).
  std::unique_ptr<ClientTransport> CreateClient(std::string fromAddress = {});
  // While false the server is as good as gone: every open link is cut, as a timeout cuts it,
  // and a new connect ends in a Disconnected event, as an attempt nobody answers does.
  void SetServerAnswers(bool answers);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<ServerTransport> server_;
};

}  // namespace pl
