#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pl {

// Reliable messages arrive once and in order; unreliable ones (object state) may be dropped
// and never arrive older than one already delivered.
enum class Delivery { Reliable, Unreliable };

using PeerId = uint64_t;

struct TransportEvent {
  enum class Kind { Connected, Received, Disconnected };
  Kind kind = Kind::Received;
  PeerId peer = 0;  // the server side's peer; 0 on the client side
  std::vector<uint8_t> data;
  // Connected on the server side: the client's network address without its port ("10.0.0.7");
  // empty when the transport has none (loopback).
  std::string address{};
  // Received on the server side: what the server attached to the peer (ServerTransport::Attach),
  // null when nothing is or the transport keeps nothing.
  void* attached = nullptr;
};

// A client's link to one room server.
class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  // Starts connecting; a Connected or Disconnected event follows. False when it cannot start.
  virtual bool Connect() = 0;
  virtual void Send(const std::vector<uint8_t>& packet, Delivery delivery) = 0;
  // Closes the link at once; no event follows.
  virtual void Disconnect() = 0;
  // Takes the next event; false when none is waiting. Never blocks.
  virtual bool Poll(TransportEvent& event) = 0;
  // Sends what was queued.
  virtual void Flush() = 0;
  // Mean round-trip time in milliseconds.
  virtual int roundTripTime() const = 0;
  // From now on also takes datagrams that come from the server's address outside the link and
  // begin with the datagram prefix of `key`, delivering each (without the prefix) as a
  // Received event. False when the transport has no such path.
  virtual bool AcceptDatagrams(uint64_t /*key*/) { return false; }
  // "host:port" or another readable name of the far end.
  virtual std::string address() const = 0;
};

// Connect requests a transport turned away before they became links, by network address.
struct RefusedConnects {
  std::string address{};
  uint64_t count = 0;
  size_t halfOpen = 0;  // the links of that address still half open when the last one came
};

// A server's side of every client link.
class ServerTransport {
 public:
  virtual ~ServerTransport() = default;
  virtual void Send(PeerId peer, const std::vector<uint8_t>& packet, Delivery delivery) = 0;
  // Closes one client's link; a Disconnected event follows.
  virtual void DisconnectPeer(PeerId peer) = 0;
  // Waits at most timeoutMs for the next event; false when none came.
  virtual bool Poll(TransportEvent& event, int timeoutMs) = 0;
  virtual void Flush() = 0;
  // Keeps `data` with a connected peer and hands it back with each of its Received events, so
  // the server finds its books on the peer without a lookup; null detaches. Forgotten when the
  // link goes. A transport may keep nothing (events then carry null).
  virtual void Attach(PeerId /*peer*/, void* /*data*/) {}
  // True when the transport can send datagrams outside the links (QueueDatagram).
  virtual bool sendsDatagrams() const { return false; }
  // Queues one datagram to the peer's address outside its link (unreliable, not sequenced);
  // SendQueued sends every queued one in as few system calls as it can.
  virtual void QueueDatagram(PeerId /*peer*/, const uint8_t* /*data*/, size_t /*size*/) {}
  void QueueDatagram(PeerId peer, const std::vector<uint8_t>& datagram) { QueueDatagram(peer, datagram.data(), datagram.size()); }
  virtual void SendQueued() {}
  // The connect requests turned away since the last call, one entry an address. A transport
  // that admits every request has none.
  virtual std::vector<RefusedConnects> TakeRefusedConnects() { return {}; }
};

}  // namespace pl
