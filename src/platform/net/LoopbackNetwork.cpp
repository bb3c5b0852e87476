#include "platform/net/LoopbackNetwork.h"

#include <deque>
#include <map>

namespace pl {

// A client entry outlives its connection: it stays, with connected false, until the client itself
// lets go, so the last events can still be polled. Ids start at 1, which leaves 0 to mean no link.
struct LoopbackNetwork::State {
  struct Client {
    std::deque<TransportEvent> inbox;
    bool connected = false;
  };
  std::deque<TransportEvent> serverInbox;
  std::map<PeerId, Client> clients;
  PeerId nextId = 0;
  bool open = true;
  bool answers = true;
};

namespace {

using State = LoopbackNetwork::State;
using Kind = TransportEvent::Kind;

class LoopbackServer : public ServerTransport {
 public:
  explicit LoopbackServer(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void Send(PeerId peer, const std::vector<uint8_t>& packet, Delivery) override {
    // A packet for an unknown or cut peer is dropped without notice.
    auto it = state_->clients.find(peer);
    if (it != state_->clients.end() && it->second.connected) it->second.inbox.push_back({Kind::Received, 0, packet});
  }
  void DisconnectPeer(PeerId peer) override {
    auto it = state_->clients.find(peer);
    if (it == state_->clients.end() || !it->second.connected) return;
    // Clearing the flag but keeping the entry lets the client read what was queued before the cut,
    // and makes a second call do nothing.
    it->second.connected = false;
    it->second.inbox.push_back({Kind::Disconnected, 0, {}});
    state_->serverInbox.push_back({Kind::Disconnected, peer, {}});
  }
  bool Poll(TransportEvent& event, int) override {
    if (state_->serverInbox.empty()) return false;
    event = std::move(state_->serverInbox.front());
    state_->serverInbox.pop_front();
    return true;
  }
  void Flush() override {}

 private:
  std::shared_ptr<State> state_;
};

class LoopbackClient : public ClientTransport {
 public:
  LoopbackClient(std::shared_ptr<State> state, std::string from) : state_(std::move(state)), from_(std::move(from)) {}
  ~LoopbackClient() override { Disconnect(); }

  bool Connect() override {
    Disconnect();
    if (!state_->open) return false;
    id_ = ++state_->nextId;
    auto& client = state_->clients[id_];
    if (!state_->answers) {
      client.inbox.push_back({Kind::Disconnected, 0, {}});
      return true;
    }
    client.connected = true;
    client.inbox.push_back({Kind::Connected, 0, {}});
    state_->serverInbox.push_back({Kind::Connected, id_, {}, from_});
    return true;
  }
  void Send(const std::vector<uint8_t>& packet, Delivery) override {
    if (Client() && Client()->connected) state_->serverInbox.push_back({Kind::Received, id_, packet});
  }
  void Disconnect() override {
    auto* client = Client();
    if (!client) return;
    if (client->connected) state_->serverInbox.push_back({Kind::Disconnected, id_, {}});
    state_->clients.erase(id_);
    id_ = 0;
  }
  bool Poll(TransportEvent& event) override {
    auto* client = Client();
    if (!client || client->inbox.empty()) return false;
    event = std::move(client->inbox.front());
    client->inbox.pop_front();
    return true;
  }
  void Flush() override {}
  int roundTripTime() const override { return 0; }
  std::string address() const override { return "loopback"; }

 private:
  State::Client* Client() const {
    auto it = state_->clients.find(id_);
    return it == state_->clients.end() ? nullptr : &it->second;
  }
  std::shared_ptr<State> state_;
  std::string from_;
  PeerId id_ = 0;
};

}  // namespace

LoopbackNetwork::LoopbackNetwork()
    : state_(std::make_shared<State>()), server_(std::make_unique<LoopbackServer>(state_)) {}

LoopbackNetwork::~LoopbackNetwork() {
  // Clients left behind can no longer connect, and those still linked find a Disconnected event
  // after their unread packets.
  state_->open = false;
  for (auto& [id, client] : state_->clients)
    if (client.connected) {
      client.connected = false;
      client.inbox.push_back({Kind::Disconnected, 0, {}});
    }
}

ServerTransport& LoopbackNetwork::server() { return *server_; }

void LoopbackNetwork::SetServerAnswers(bool answers) {
  state_->answers = answers;
  if (answers) return;
  // DisconnectPeer changes entries but erases none, so the loop stays valid. Answering again later
  // does not revive these links; each client has to connect anew.
  for (auto& [id, client] : state_->clients)
    if (client.connected) server_->DisconnectPeer(id);
}

std::unique_ptr<ClientTransport> LoopbackNetwork::CreateClient(std::string fromAddress) {
  return std::make_unique<LoopbackClient>(state_, std::move(fromAddress));
}

}  // namespace pl
