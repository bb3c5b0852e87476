#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Transport.h"

#include <netinet/in.h>
#include <sys/socket.h>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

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
  bool AcceptDatagrams(uint64_t key) override;
  // The local UDP port of the link; 0 when not connecting or connected.
  uint16_t localPort() const;

 private:
  static int InterceptDatagrams(ENetHost* host, ENetEvent* event);
  void Close();
  uint64_t datagram_key_ = 0;
  bool datagrams_ = false;
  uint32_t last_ping_ = 0;  // ENet's clock
  std::vector<std::vector<uint8_t>> datagrams_in_;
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
  void Attach(PeerId peer, void* data) override;
  std::vector<RefusedConnects> TakeRefusedConnects() override;
  bool sendsDatagrams() const override { return true; }
  using ServerTransport::QueueDatagram;
  void QueueDatagram(PeerId peer, const uint8_t* data, size_t size) override;
  // One sendmmsg for up to 1,024 queued datagrams.
  void SendQueued() override;
  uint64_t datagramsSent() const { return datagrams_sent_; }
  uint64_t datagramSendCalls() const { return datagram_calls_; }
  // System calls that read the socket (each takes up to 64 datagrams).
  uint64_t datagramReceiveCalls() const;
  struct ReceiveBatch;
  // The port actually bound.
  uint16_t port() const { return port_; }

  // A link is half open from a client's connect request until the client answers the
  // server's reply. Such links take a peer slot each, so one address may hold at most
  // `perAddress` of them (further requests are turned away before ENet makes a peer), and
  // each lasts at most `seconds` instead of ENet's half minute.
  void BoundHalfOpen(size_t perAddress, double seconds);
  // Links half open now.
  size_t halfOpen() const;

 private:
  EnetServerTransport() = default;
  ENetPeer* PeerOf(PeerId id) const;
  static int InterceptConnects(ENetHost* host, ENetEvent* event);
  // False when the connect request from `address` is to be turned away.
  bool AdmitConnect(uint32_t address);
  void ShortenHalfOpen();
  ENetHost* host_ = nullptr;
  size_t half_open_per_address_ = 8;
  uint32_t half_open_ms_ = 3000;
  double next_half_open_sweep_ = 0;
  std::unordered_map<uint32_t, RefusedConnects> refused_;
  struct Outgoing {
    uint32_t host = 0;  // network order, as ENet keeps it
    uint16_t port = 0;  // host order
    size_t begin = 0, size = 0;  // in outgoing_bytes_
  };
  std::vector<Outgoing> outgoing_;
  std::vector<uint8_t> outgoing_bytes_;  // every queued datagram, end to end
  std::vector<mmsghdr> headers_;
  std::vector<sockaddr_in> to_;
  std::vector<iovec> parts_;
  uint64_t datagrams_sent_ = 0, datagram_calls_ = 0;
  uint16_t port_ = 0;
  // A peer's id: a serial that never repeats, then its slot among ENet's peers.
  static constexpr int kSlotBits = 16;
  static constexpr PeerId kSlotMask = (PeerId{1} << kSlotBits) - 1;
  uint64_t next_serial_ = 0;
  std::vector<void*> attached_;  // by peer slot
  std::unique_ptr<ReceiveBatch> batch_;
  bool drained_ = false;  // the last service emptied the socket; the run of polls ends with the events it read
  bool unflushed_ = false;  // sends or disconnects queued since the last service or flush
};

}  // namespace pl
