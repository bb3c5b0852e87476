#include "platform/net/EnetTransport.h"

#include "platform/net/NetMessage.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace pl {
namespace {

constexpr size_t kChannels = 2;
// A dead or absent server shows within about ten seconds instead of ENet's half minute; a
// game that stops polling longer (a loading stall, an app in the background) loses its seat.
constexpr enet_uint32 kTimeoutLimit = 32, kTimeoutMinimumMs = 3000, kTimeoutMaximumMs = 10000;
// The game's side notices a silent server sooner: ENet pings every half second while nothing
// else is sent (the heartbeat), and a ping unanswered for three seconds ends the link, so the
// player hears of the loss and the game reconnects instead of showing a frozen room.
constexpr enet_uint32 kClientTimeoutMinimumMs = 1500, kClientTimeoutMaximumMs = 3000, kHeartbeatMs = 500;
constexpr enet_uint32 kRoundTripPingMs = 2000;

// ENet's set-up is process-wide, so each transport calls this and call_once runs it a single time,
// even across threads.
void InitEnet() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

bool Resolve(const std::string& host, uint16_t port, ENetAddress& out) {
  out.port = port;
  if (host.empty() || host == "0.0.0.0") {
    out.host = ENET_HOST_ANY;
    return true;
  }
  return enet_address_set_host(&out, host.c_str()) == 0;
}

ENetPacket* MakePacket(const std::vector<uint8_t>& bytes, Delivery delivery) {
  return enet_packet_create(bytes.data(), bytes.size(), delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

// ENet orders packets per channel, so on a channel of their own the unreliable packets don't wait
// for a lost reliable one to be resent.
enet_uint8 ChannelOf(Delivery delivery) { return delivery == Delivery::Reliable ? 0 : 1; }

void SendOn(ENetPeer* peer, const std::vector<uint8_t>& bytes, Delivery delivery) {
  ENetPacket* packet = MakePacket(bytes, delivery);
  if (!packet) return;
  // ENet takes over the packet only when the send succeeds; after a failure it must be freed here.
  if (enet_peer_send(peer, ChannelOf(delivery), packet) < 0) enet_packet_destroy(packet);
}

// A received packet belongs to the receiver, so its bytes are copied out before it is destroyed.
std::vector<uint8_t> TakePacket(ENetPacket* packet) {
  std::vector<uint8_t> data(packet->data, packet->data + packet->dataLength);
  enet_packet_destroy(packet);
  return data;
}

// The server transport's peer ids by ENet peer; the id lives in the peer's user data.
PeerId IdOf(const ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data)); }

// True for a datagram that opens a link: a connect command addressed to no peer yet.
bool IsConnectRequest(const uint8_t* data, size_t size, bool checksum) {
  if (size < 2) return false;
  auto peerId = static_cast<uint16_t>(data[0] << 8 | data[1]);
  auto flags = static_cast<uint16_t>(peerId & ENET_PROTOCOL_HEADER_FLAG_MASK);
  peerId = static_cast<uint16_t>(peerId & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
  if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return false;
  size_t header = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  if (checksum) header += 4;
  return size > header && (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

bool HalfOpen(const ENetPeer& peer) {
  return peer.state >= ENET_PEER_STATE_CONNECTING && peer.state < ENET_PEER_STATE_CONNECTED;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ENet's intercept hook has no user data: the transports by their host.
std::mutex servers_mutex;
std::unordered_map<ENetHost*, EnetServerTransport*>& Servers() {
  static std::unordered_map<ENetHost*, EnetServerTransport*> servers;
  return servers;
}
std::mutex clients_mutex;
std::unordered_map<ENetHost*, EnetClientTransport*>& Clients() {
  static std::unordered_map<ENetHost*, EnetClientTransport*> clients;
  return clients;
}

// The server's socket read a batch of datagrams a system call: ENet reads one a call through
// enet_socket_receive, which this program provides in place of the library's (ENet calls it
// through the dynamic linker). While a server transport services its host, its socket is read
// with recvmmsg and ENet is handed the datagrams one by one; every other socket, and every
// other thread, goes to the library's own.
thread_local EnetServerTransport::ReceiveBatch* batched = nullptr;

using ReceiveFunction = int (*)(ENetSocket, ENetAddress*, ENetBuffer*, size_t);
ReceiveFunction LibraryReceive() {
  static const auto library = reinterpret_cast<ReceiveFunction>(dlsym(RTLD_NEXT, "enet_socket_receive"));
  return library;
}

}  // namespace

// Taken only while Poll services the host (see `batched`).
struct EnetServerTransport::ReceiveBatch {
  static constexpr size_t kDatagrams = 64;
  int socket = -1;
  size_t count = 0, next = 0;
  uint64_t calls = 0;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kDatagrams * ENET_PROTOCOL_MAXIMUM_MTU);
  mmsghdr headers[kDatagrams]{};
  iovec parts[kDatagrams]{};
  sockaddr_in from[kDatagrams]{};

  // As the library's: the datagram's length, 0 when none waits, -1 on an error.
  int Receive(ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
    for (;;) {
      while (next < count) {
        const mmsghdr& h = headers[next];
        const uint8_t* data = bytes.data() + next * ENET_PROTOCOL_MAXIMUM_MTU;
        const sockaddr_in& sender = from[next];
        ++next;
        // Larger than any datagram ENet takes: dropped, as ENet drops what it cannot read whole.
        if (h.msg_hdr.msg_flags & MSG_TRUNC) continue;
        size_t left = h.msg_len;
        for (size_t i = 0; i < bufferCount && left > 0; ++i) {
          size_t n = std::min(left, buffers[i].dataLength);
          std::memcpy(buffers[i].data, data + (h.msg_len - left), n);
          left -= n;
        }
        if (left > 0) continue;
        if (address) {
          address->host = sender.sin_addr.s_addr;
          address->port = ntohs(sender.sin_port);
        }
        return static_cast<int>(h.msg_len);
      }
      for (size_t i = 0; i < kDatagrams; ++i) {
        parts[i] = iovec{bytes.data() + i * ENET_PROTOCOL_MAXIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU};
        headers[i].msg_hdr = msghdr{};
        headers[i].msg_hdr.msg_name = &from[i];
        headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
      }
      ++calls;
      int got = recvmmsg(socket, headers, kDatagrams, MSG_DONTWAIT, nullptr);
      count = next = 0;
      if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
      if (got == 0) return 0;
      count = static_cast<size_t>(got);
    }
  }
};

EnetClientTransport::EnetClientTransport(std::string host, uint16_t port) : host_name_(std::move(host)), port_(port) {
  InitEnet();
}

EnetClientTransport::~EnetClientTransport() { Close(); }

void EnetClientTransport::Close() {
  if (peer_) {
    enet_peer_disconnect_now(peer_, 0);
    peer_ = nullptr;
  }
  if (host_) {
    {
      std::lock_guard<std::mutex> lock(clients_mutex);
      Clients().erase(host_);
    }
    enet_host_flush(host_);
    enet_host_destroy(host_);
    host_ = nullptr;
  }
  connected_ = false;
  datagrams_in_.clear();
}

bool EnetClientTransport::Connect() {
  Close();
  ENetAddress address;
  if (!Resolve(host_name_, port_, address) || address.host == ENET_HOST_ANY) return false;
  host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!host_) return false;
  peer_ = enet_host_connect(host_, &address, kChannels, 0);
  if (!peer_) {
    Close();
    return false;
  }
  enet_peer_timeout(peer_, kTimeoutLimit, kClientTimeoutMinimumMs, kClientTimeoutMaximumMs);
  enet_peer_ping_interval(peer_, kHeartbeatMs);
  if (datagrams_) {
    std::lock_guard<std::mutex> lock(clients_mutex);
    Clients()[host_] = this;
    host_->intercept = &EnetClientTransport::InterceptDatagrams;
  }
  return true;
}

uint16_t EnetClientTransport::localPort() const {
  if (!host_) return 0;
  sockaddr_in self{};
  socklen_t length = sizeof self;
  if (getsockname(host_->socket, reinterpret_cast<sockaddr*>(&self), &length) != 0) return 0;
  return ntohs(self.sin_port);
}

bool EnetClientTransport::AcceptDatagrams(uint64_t key) {
  datagram_key_ = key;
  datagrams_ = true;
  if (host_) {
    std::lock_guard<std::mutex> lock(clients_mutex);
    Clients()[host_] = this;
    host_->intercept = &EnetClientTransport::InterceptDatagrams;
  }
  return true;
}

int EnetClientTransport::InterceptDatagrams(ENetHost* host, ENetEvent*) {
  auto key = ReadDatagramPrefix(host->receivedData, host->receivedDataLength);
  if (!key) return 0;
  EnetClientTransport* client = nullptr;
  {
    std::lock_guard<std::mutex> lock(clients_mutex);
    auto it = Clients().find(host);
    if (it != Clients().end()) client = it->second;
  }
  // Only from the server's own address and with this link's key; anything else is dropped here.
  if (client && client->peer_ && client->connected_ && *key == client->datagram_key_ &&
      host->receivedAddress.host == client->peer_->address.host &&
      host->receivedAddress.port == client->peer_->address.port && client->datagrams_in_.size() < 256) {
    client->datagrams_in_.emplace_back(host->receivedData + kDatagramPrefixBytes,
                                       host->receivedData + host->receivedDataLength);
    // The server is heard: ENet pings only a peer it has not heard from for the heartbeat, so
    // while snapshots flow no ping (and no acknowledgement of it) is sent either way. When they
    // stop, the pings start again and a dead server still shows as soon as before.
    client->peer_->lastReceiveTime = host->serviceTime;
  }
  return 1;
}

// Packets sent before Poll has reported Connected are dropped, not queued.
void EnetClientTransport::Send(const std::vector<uint8_t>& packet, Delivery delivery) {
  if (peer_ && connected_) SendOn(peer_, packet, delivery);
}

void EnetClientTransport::Disconnect() { Close(); }

bool EnetClientTransport::Poll(TransportEvent& event) {
  if (!host_) return false;
  // While snapshots flow no heartbeat goes (see InterceptDatagrams); one ping now and then keeps
  // the round trip known, which the car states' timing leans on.
  if (connected_ && datagrams_ && peer_ && ENET_TIME_DIFFERENCE(host_->serviceTime, last_ping_) >= kRoundTripPingMs) {
    enet_peer_ping(peer_);
    last_ping_ = host_->serviceTime;
  }
  if (!datagrams_in_.empty()) {
    event = {TransportEvent::Kind::Received, 0, std::move(datagrams_in_.front()), {}};
    datagrams_in_.erase(datagrams_in_.begin());
    return true;
  }
  ENetEvent e;
  while (enet_host_service(host_, &e, 0) > 0) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        // ENet drops unreliable sends when round trips grow, to ease a congested route; a car's
        // ten small states a second ease nothing, and a heard server (see InterceptDatagrams)
        // gives no round trips to raise the throttle again. So it never lowers.
        enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
        event = {TransportEvent::Kind::Connected, 0, {}};
        return true;
      case ENET_EVENT_TYPE_RECEIVE:
        event = {TransportEvent::Kind::Received, 0, TakePacket(e.packet)};
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
        connected_ = false;
        peer_ = nullptr;
        event = {TransportEvent::Kind::Disconnected, 0, {}};
        return true;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  if (!datagrams_in_.empty()) {
    event = {TransportEvent::Kind::Received, 0, std::move(datagrams_in_.front()), {}};
    datagrams_in_.erase(datagrams_in_.begin());
    return true;
  }
  return false;
}

void EnetClientTransport::Flush() {
  if (host_) enet_host_flush(host_);
}

int EnetClientTransport::roundTripTime() const {
  return peer_ && connected_ ? static_cast<int>(peer_->roundTripTime) : 0;
}

std::string EnetClientTransport::address() const { return host_name_ + ":" + std::to_string(port_); }

std::unique_ptr<EnetServerTransport> EnetServerTransport::Listen(const std::string& host, uint16_t port,
                                                                 size_t maxPeers, size_t maxPacketBytes,
                                                                 std::string* error) {
  InitEnet();
  ENetAddress address;
  if (!Resolve(host, port, address)) {
    if (error) *error = "can't resolve the address '" + host + "'";
    return nullptr;
  }
  ENetHost* h = enet_host_create(&address, maxPeers, kChannels, 0, 0);
  if (!h) {
    if (error) *error = "can't listen on " + host + ":" + std::to_string(port) + " (in use, or not this machine's)";
    return nullptr;
  }
  // A tick's datagrams leave at once and thousands of players' states arrive between two
  // polls: room for them in the kernel (past net.core.[rw]mem_max only where allowed to).
  for (auto [force, plain] : {std::pair{SO_RCVBUFFORCE, SO_RCVBUF}, std::pair{SO_SNDBUFFORCE, SO_SNDBUF}}) {
    int bytes = 4 << 20;
    if (setsockopt(h->socket, SOL_SOCKET, force, &bytes, sizeof bytes) != 0)
      setsockopt(h->socket, SOL_SOCKET, plain, &bytes, sizeof bytes);
  }
  // ENet refuses larger packets itself, before they are assembled.
  h->maximumPacketSize = maxPacketBytes;
  h->maximumWaitingData = maxPacketBytes * 64;
  std::unique_ptr<EnetServerTransport> t(new EnetServerTransport);
  t->host_ = h;
  t->port_ = h->address.port;
  t->attached_.assign(h->peerCount, nullptr);
  t->batch_ = std::make_unique<ReceiveBatch>();
  t->batch_->socket = h->socket;
  {
    std::lock_guard<std::mutex> lock(servers_mutex);
    Servers()[h] = t.get();
  }
  h->intercept = &EnetServerTransport::InterceptConnects;
  return t;
}

EnetServerTransport::~EnetServerTransport() {
  if (!host_) return;
  {
    std::lock_guard<std::mutex> lock(servers_mutex);
    Servers().erase(host_);
  }
  for (size_t i = 0; i < host_->peerCount; ++i)
    if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(&host_->peers[i], 0);
  enet_host_flush(host_);
  enet_host_destroy(host_);
}

ENetPeer* EnetServerTransport::PeerOf(PeerId id) const {
  // An id names its peer slot in its low bits; the slot's current link must be the one it names.
  size_t slot = id & kSlotMask;
  if (slot >= host_->peerCount) return nullptr;
  ENetPeer* peer = &host_->peers[slot];
  return IdOf(peer) == id ? peer : nullptr;
}

void EnetServerTransport::Attach(PeerId peer, void* data) {
  if (PeerOf(peer)) attached_[peer & kSlotMask] = data;
}

void EnetServerTransport::Send(PeerId peer, const std::vector<uint8_t>& packet, Delivery delivery) {
  if (ENetPeer* p = PeerOf(peer)) {
    SendOn(p, packet, delivery);
    unflushed_ = true;
  }
}

void EnetServerTransport::DisconnectPeer(PeerId peer) {
  if (ENetPeer* p = PeerOf(peer)) {
    enet_peer_disconnect_later(p, 0);
    unflushed_ = true;
  }
}

bool EnetServerTransport::Poll(TransportEvent& event, int timeoutMs) {
  static_assert(sizeof(void*) >= sizeof(PeerId));
  static_assert(ENET_PROTOCOL_MAXIMUM_PEER_ID < (1u << kSlotBits));
  ENetEvent e;
  // Every service walks all of ENet's peer slots twice, which under load costs more than the
  // datagrams it reads. So a run of polls services once, hands out what that read, and services
  // again only while the socket may hold more; a poll that finds nothing ends the run.
  int waited = enet_host_check_events(host_, &e);
  if (waited == 0) {
    if (drained_) {
      drained_ = false;
      return false;
    }
    ShortenHalfOpen();
    enet_uint32 before = host_->totalReceivedPackets;
    unflushed_ = false;  // the service's first walk sends whatever was queued
    batched = batch_.get();
    waited = enet_host_service(host_, &e, static_cast<enet_uint32>(timeoutMs < 0 ? 0 : timeoutMs));
    batched = nullptr;
    enet_uint32 got = host_->totalReceivedPackets - before;
    // ENet reads at most 256 datagrams a service, and stops early only for a link's coming or
    // going; a receive handed out after fewer means the socket was empty.
    drained_ = waited == 0 || (waited > 0 && e.type == ENET_EVENT_TYPE_RECEIVE && got > 0 && got < 256);
  }
  while (waited > 0) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // Ids never repeat within a run, so a late send to a gone client reaches no one: a
        // serial above the peer's slot, which finds the peer without a lookup.
        auto slot = static_cast<size_t>(e.peer - host_->peers);
        PeerId id = ++next_serial_ << kSlotBits | slot;
        e.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        attached_[slot] = nullptr;
        enet_peer_timeout(e.peer, kTimeoutLimit, kTimeoutMinimumMs, kTimeoutMaximumMs);
        char ip[64] = "";
        if (enet_address_get_host_ip(&e.peer->address, ip, sizeof ip) != 0) ip[0] = '\0';
        event = {TransportEvent::Kind::Connected, id, {}, ip};
        return true;
      }
      case ENET_EVENT_TYPE_RECEIVE:
        // Into the caller's buffer, which a polling loop reuses: no allocation a packet.
        event.kind = TransportEvent::Kind::Received;
        event.peer = IdOf(e.peer);
        event.attached = event.peer ? attached_[static_cast<size_t>(e.peer - host_->peers)] : nullptr;
        // ENet counts only acknowledgements as hearing from a peer, and pings it twice a second
        // otherwise; a game that sends its car ten times a second is heard well enough. When it
        // goes quiet the pings start again, so a dead game still times out as soon as before.
        e.peer->lastReceiveTime = host_->serviceTime;
        event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        event.address.clear();
        enet_packet_destroy(e.packet);
        return true;
      case ENET_EVENT_TYPE_DISCONNECT: {
        PeerId id = IdOf(e.peer);
        e.peer->data = nullptr;
        if (id == 0) break;
        attached_[static_cast<size_t>(e.peer - host_->peers)] = nullptr;
        event = {TransportEvent::Kind::Disconnected, id, {}};
        return true;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    waited = enet_host_check_events(host_, &e);
  }
  drained_ = false;
  return false;
}

void EnetServerTransport::Flush() {
  // A flush walks every peer slot; with nothing queued since the last service it sends nothing.
  if (!unflushed_) return;
  unflushed_ = false;
  enet_host_flush(host_);
}

void EnetServerTransport::BoundHalfOpen(size_t perAddress, double seconds) {
  half_open_per_address_ = perAddress;
  half_open_ms_ = static_cast<uint32_t>(std::max(0.1, seconds) * 1000.0);
}

size_t EnetServerTransport::halfOpen() const {
  size_t n = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) n += HalfOpen(host_->peers[i]);
  return n;
}

int EnetServerTransport::InterceptConnects(ENetHost* host, ENetEvent*) {
  if (!IsConnectRequest(host->receivedData, host->receivedDataLength, host->checksum != nullptr)) return 0;
  EnetServerTransport* transport = nullptr;
  {
    std::lock_guard<std::mutex> lock(servers_mutex);
    auto it = Servers().find(host);
    if (it != Servers().end()) transport = it->second;
  }
  // 1: handled here, so ENet never sees the request.
  return transport && !transport->AdmitConnect(host->receivedAddress.host) ? 1 : 0;
}

bool EnetServerTransport::AdmitConnect(uint32_t address) {
  if (half_open_per_address_ == 0) return true;
  size_t open = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& peer = host_->peers[i];
    open += HalfOpen(peer) && peer.address.host == address;
  }
  if (open < half_open_per_address_) return true;
  RefusedConnects& r = refused_[address];
  if (r.address.empty()) {
    ENetAddress a{address, 0};
    char ip[64] = "";
    if (enet_address_get_host_ip(&a, ip, sizeof ip) != 0) std::strcpy(ip, "?");
    r.address = ip;
  }
  ++r.count;
  r.halfOpen = open;
  return false;
}

void EnetServerTransport::ShortenHalfOpen() {
  double now = SteadySeconds();
  if (now < next_half_open_sweep_) return;
  next_half_open_sweep_ = now + 0.1;
  // ENet times a link out from its first unanswered reliable command, the connect reply here,
  // so a half-open link goes at most this long after it was made (plus the sweep's period).
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer& peer = host_->peers[i];
    if (HalfOpen(peer) && peer.timeoutMaximum != half_open_ms_)
      enet_peer_timeout(&peer, kTimeoutLimit, half_open_ms_, half_open_ms_);
  }
}

void EnetServerTransport::QueueDatagram(PeerId peer, const uint8_t* data, size_t size) {
  ENetPeer* p = PeerOf(peer);
  if (!p || p->state != ENET_PEER_STATE_CONNECTED) return;
  outgoing_.push_back(Outgoing{p->address.host, p->address.port, outgoing_bytes_.size(), size});
  outgoing_bytes_.insert(outgoing_bytes_.end(), data, data + size);
}

void EnetServerTransport::SendQueued() {
  constexpr size_t kBatch = 1024;
  // Kept between calls, so a tick's send allocates nothing once the server has warmed up.
  std::vector<mmsghdr>& headers = headers_;
  std::vector<sockaddr_in>& to = to_;
  std::vector<iovec>& parts = parts_;
  for (size_t first = 0; first < outgoing_.size(); first += kBatch) {
    size_t n = std::min(kBatch, outgoing_.size() - first);
    headers.assign(n, mmsghdr{});
    to.assign(n, sockaddr_in{});
    parts.assign(n, iovec{});
    for (size_t i = 0; i < n; ++i) {
      Outgoing& o = outgoing_[first + i];
      to[i].sin_family = AF_INET;
      to[i].sin_addr.s_addr = o.host;
      to[i].sin_port = htons(o.port);
      parts[i] = iovec{outgoing_bytes_.data() + o.begin, o.size};
      headers[i].msg_hdr.msg_name = &to[i];
      headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
      headers[i].msg_hdr.msg_iov = &parts[i];
      headers[i].msg_hdr.msg_iovlen = 1;
    }
    // A full send buffer drops the rest of the batch, as a lossy network would.
    for (size_t sent = 0; sent < n;) {
      int got = sendmmsg(host_->socket, headers.data() + sent, static_cast<unsigned>(n - sent), MSG_NOSIGNAL);
      ++datagram_calls_;
      if (got <= 0) break;
      sent += static_cast<size_t>(got);
      datagrams_sent_ += static_cast<uint64_t>(got);
    }
  }
  outgoing_.clear();
  outgoing_bytes_.clear();
}

uint64_t EnetServerTransport::datagramReceiveCalls() const { return batch_->calls; }

std::vector<RefusedConnects> EnetServerTransport::TakeRefusedConnects() {
  std::vector<RefusedConnects> out;
  out.reserve(refused_.size());
  for (auto& [address, r] : refused_) out.push_back(std::move(r));
  refused_.clear();
  return out;
}

}  // namespace pl

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
  if (pl::batched && pl::batched->socket == socket) return pl::batched->Receive(address, buffers, bufferCount);
  if (auto library = pl::LibraryReceive()) return library(socket, address, buffers, bufferCount);
  return -1;
}
