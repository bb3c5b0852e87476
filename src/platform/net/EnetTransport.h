#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/net/Transport.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace pl {

// ENet links: channel 0 carries reliable messages, channel 1 unreliable sequenced state.
class EnetClientTransport : public ClientTransport {
 public:
  EnetClientTransport(std::string host, uint16_t port);
  ~EnetClientTransport() override;

  bool Connect() override;
  void Send(const std::vector<uint8_t>& packet, Delivery delivery) override;
  void Disconnect() override;
  bool Poll(TransportEvent& event) override;
  void Flush() override;
  int roundTripTime() const override;
  std::string address() const override;

 private:
  void Close();
  std::string host_name_;
  uint16_t port_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
};

class EnetServerTransport : public ServerTransport {
 public:
  // Binds host:port ("127.0.0.1" by default; port 0 takes a free one). Null with `error` set
  // when the address cannot be bound.
  static std::unique_ptr<EnetServerTransport> Listen(const std::string& host, uint16_t port, size_t maxPeers,
                                                     size_t maxPacketBytes, std::string* error = nullptr);
  ~EnetServerTransport() override;

  void Send(PeerId peer, const std::vector<uint8_t>& packet, Delivery delivery) override;
  void DisconnectPeer(PeerId peer) override;
  bool Poll(TransportEvent& event, int timeoutMs) override;
  void Flush() override;
  // The port actually bound.
  uint16_t port() const { return port_; }

 private:
  EnetServerTransport() = default;
  ENetPeer* PeerOf(PeerId id) const;
  ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  PeerId next_id_ = 0;
  std::unordered_map<PeerId, ENetPeer*> peers_;
};

}  // namespace pl
