#include "PlainRelay.h"

#include <enet/enet.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/net/NetMessage.h"

namespace pl::bench {
namespace {

void Send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable) {
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (enet_peer_send(peer, reliable ? 0 : 1, p) < 0) enet_packet_destroy(p);
}

}  // namespace

int RunPlainRelay(const std::string& listenOn, int roomSize, int maxPeers, int portPipe) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  enet_initialize();
  ENetAddress address{};
  enet_address_set_host(&address, listenOn.c_str());
  address.port = 0;
  ENetHost* host = enet_host_create(&address, static_cast<size_t>(maxPeers), 2, 0, 0);
  if (!host) return 2;
  // The same kernel buffers as the room server's transport.
  for (int option : {SO_RCVBUFFORCE, SO_SNDBUFFORCE}) {
    int bytes = 4 << 20;
    setsockopt(host->socket, SOL_SOCKET, option, &bytes, sizeof bytes);
  }
  uint16_t port = host->address.port;
  if (write(portPipe, &port, sizeof port) != sizeof port) return 2;
  close(portPipe);

  std::vector<std::vector<ENetPeer*>> rooms;
  timespec none{0, 0};
  for (;;) {
    ENetEvent e;
    int got = enet_host_service(host, &e, 20);
    while (got > 0) {
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        // As the room server does: a player whose states arrive is heard, so ENet sends it no
        // pings (it counts only acknowledgements otherwise), and the baseline carries no
        // protocol traffic the server is spared.
        e.peer->lastReceiveTime = host->serviceTime;
        const uint8_t* data = e.packet->data;
        size_t size = e.packet->dataLength;
        auto kind = size ? data[0] : 0;
        // Kinds by their place in NetMessage: Hello 1, JoinLobby 3, JoinRandom 5, State 16.
        if (kind == 1) {
          Send(e.peer, EncodeMessage(msg::Welcome{}), true);
        } else if (kind == 3) {
          Send(e.peer, EncodeMessage(msg::LobbyJoined{}), true);
        } else if (kind == 5) {
          if (rooms.empty() || static_cast<int>(rooms.back().size()) >= roomSize) rooms.emplace_back();
          rooms.back().push_back(e.peer);
          e.peer->data = reinterpret_cast<void*>(rooms.size());
          msg::RoomJoined joined;
          joined.name = "relay";
          joined.actor = static_cast<int32_t>(rooms.back().size());
          for (int i = 1; i <= joined.actor; ++i) joined.players.push_back(NetPlayer{i, "", false});
          Send(e.peer, EncodeMessage(joined), true);
          // The others hear of the newcomer, so each knows its room-mates as in a real room.
          auto announced = EncodeMessage(msg::PlayerJoined{joined.actor, ""});
          for (ENetPeer* other : rooms.back())
            if (other != e.peer) Send(other, announced, true);
        } else if (kind == 16 && e.peer->data) {
          std::vector<uint8_t> bytes(data, data + size);
          for (ENetPeer* other : rooms[reinterpret_cast<size_t>(e.peer->data) - 1])
            if (other != e.peer) Send(other, bytes, false);
        }
        enet_packet_destroy(e.packet);
      }
      got = enet_host_check_events(host, &e);
    }
    enet_host_flush(host);
    if (sigtimedwait(&stop, nullptr, &none) == SIGTERM) break;
  }
  enet_host_destroy(host);
  return 0;
}

}  // namespace pl::bench
