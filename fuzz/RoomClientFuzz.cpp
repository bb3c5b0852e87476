// The game's room client against a hostile server: any sequence of packets, links that drop,
// redirects to anywhere, and the game's own calls in between. Whatever the server sends, the
// client must neither crash nor lose track of its room (a player list without itself, objects
// of players it does not have).
//
// The input is a list of operations, each an opcode byte and a length byte:
//   0, 1  the server sends the next `length` bytes as one packet
//   2     the link drops (or, while connecting, nobody answers)
//   3     a well-formed message built from the next bytes (see Message), so the deep states are
//         reached without the fuzzer finding every encoding itself
//   4     the game calls the client (join at random, create, join by id, leave, connect, make
//         or destroy its car, rename), then one frame passes
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetMessage.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"

namespace {

// The far end of every link the client makes: events wait here until the client polls.
struct Wire {
  std::deque<pl::TransportEvent> events;
  uint64_t links = 0;  // bumped by each new link, so a stale one hears nothing
};

class HostileLink : public pl::ClientTransport {
 public:
  HostileLink(Wire& wire, std::string address) : wire_(wire), address_(std::move(address)) {}
  bool Connect() override {
    id_ = ++wire_.links;
    wire_.events.clear();
    wire_.events.push_back({pl::TransportEvent::Kind::Connected, 0, {}, {}});
    return true;
  }
  void Send(const std::vector<uint8_t>& packet, pl::Delivery) override {
    // What the client sends must always decode: it is the server's input.
    if (id_ == wire_.links && !pl::DecodeMessage(packet)) __builtin_trap();
  }
  void Disconnect() override { id_ = 0; }
  bool Poll(pl::TransportEvent& event) override {
    if (id_ == 0 || id_ != wire_.links || wire_.events.empty()) return false;
    event = std::move(wire_.events.front());
    wire_.events.pop_front();
    if (event.kind == pl::TransportEvent::Kind::Disconnected) id_ = 0;
    return true;
  }
  void Flush() override {}
  int roundTripTime() const override { return 0; }
  std::string address() const override { return address_; }

 private:
  Wire& wire_;
  std::string address_;
  uint64_t id_ = 0;
};

class Probe : public pl::Behaviour, public pl::NetObserver {
  PL_BEHAVIOUR(Probe)
 public:
  void OnSerializeView(pl::NetStream& s, const pl::NetMessageInfo&) override {
    if (s.isWriting()) {
      s.SendNext(int32_t{7});
      s.SendNext(pl::Vec3(1, 2, 3));
      return;
    }
    int32_t i = 0;
    pl::Vec3 v(0);
    s.ReceiveNext(i);
    s.ReceiveNext(v);
  }
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
  std::string Text(size_t n) {
    n = std::min(n, size - pos);
    std::string s(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    return s;
  }
};

// A message the server might send, of a kind and with fields drawn from the input.
pl::NetMessage Message(Reader& r, const std::string& lastId) {
  using namespace pl;
  int actor = r.Byte() % 5;
  int view = actor * 1000 + r.Byte() % 3;
  switch (r.Byte() % 15) {
    case 0: return msg::Welcome{};
    case 1: return msg::LobbyJoined{};
    case 2: {
      msg::RoomJoined m{r.Text(4), {}, actor, {}};
      for (int i = 0, n = r.Byte() % 5; i < n; ++i) m.players.push_back(NetPlayer{r.Byte() % 5, r.Text(3), false});
      return m;
    }
    case 3: return msg::PlayerJoined{actor, r.Text(3)};
    case 4: return msg::PlayerLeft{actor};
    case 5: return msg::Instantiate{actor, view, r.Byte() % 2 ? "Net/Probe" : r.Text(8), Vec3(0), Quat(1, 0, 0, 0), 0};
    case 6: return msg::Destroy{actor, view};
    case 7: {
      NetStream s;
      s.SendNext(int32_t{r.Byte()});
      return msg::State{actor, view, s.bytes()};
    }
    case 8: {
      uint8_t port = r.Byte();
      std::string address = port % 4 == 0 ? r.Text(12) : "far:" + std::to_string(port);
      return msg::Redirect{address, r.Byte() % 2 ? lastId : r.Text(6), r.Byte() % 2 ? std::string() : r.Text(8)};
    }
    case 9: return msg::RoomIdentity{r.Byte() % 2 ? lastId : r.Text(6)};
    case 10: return msg::RejoinToken{r.Byte() % 2 ? lastId : r.Text(6), r.Text(8)};
    case 11: return msg::JoinFailed{static_cast<msg::JoinFailed::Op>(r.Byte() % 3), r.Byte(), r.Text(6)};
    case 12: return msg::ServerFeatures{r.Byte()};
    case 13: return msg::TickRate{static_cast<uint8_t>(r.Byte() | 1)};
    default: {
      msg::Snapshots m{r.Byte(), r.Byte(), 0, 1, {}};
      for (int i = 0, n = r.Byte() % 16; i < n; ++i) m.entries.push_back(r.Byte());
      return m;
    }
  }
}

void Call(pl::RoomClient& client, pl::Engine& engine, Reader& r, pl::Ref<pl::GameObject>& car) {
  const pl::RoomProperties level{{"levelIndex", int32_t{1}}};
  switch (r.Byte() % 9) {
    case 0: client.JoinRandomRoom(level, 10); break;
    case 1: client.CreateRoom(r.Text(4), pl::RoomOptions{}); break;
    case 2: client.JoinRoom(r.Byte() % 2 ? client.roomId() : r.Text(6)); break;
    case 3: client.LeaveRoom(); break;
    case 4: client.ConnectUsingSettings("v1"); break;
    case 5:
      if (!car) car = pl::Ref<pl::GameObject>(client.Instantiate("Net/Probe", pl::Vec3(0), pl::Quat(1, 0, 0, 0)));
      break;
    case 6:
      if (car) client.Destroy(car.get());
      car = {};
      break;
    case 7: client.SetNickName(r.Text(6)); break;
    default: client.Disconnect(); break;
  }
  engine.Frame(0.05);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pl::Log::SetStderr(false);
  {
    pl::Engine engine;
    engine.RegisterPrefab("Net/Probe", [](pl::Engine& e) {
      pl::GameObject* go = e.CreateObject("Probe");
      go->AddComponent<Probe>();
      return go;
    });
    Wire wire;
    pl::RoomSettings home;
    home.host = "home";
    home.port = 1;
    auto client = std::make_unique<pl::RoomClient>(engine, std::make_unique<HostileLink>(wire, "home:1"), home);
    client->transportFactory = [&wire](const std::string& host, uint16_t port) -> std::unique_ptr<pl::ClientTransport> {
      return std::make_unique<HostileLink>(wire, host + ":" + std::to_string(port));
    };
    client->SetNickName("Ana");
    client->ConnectUsingSettings("v1");
    pl::Ref<pl::GameObject> car;
    Reader r{data, size};
    while (r.pos + 2 <= size) {
      uint8_t op = r.Byte();
      size_t length = r.Byte();
      switch (op % 5) {
        case 0:
        case 1: {
          std::string bytes = r.Text(length);
          wire.events.push_back({pl::TransportEvent::Kind::Received, 0, std::vector<uint8_t>(bytes.begin(), bytes.end()), {}});
          break;
        }
        case 2: wire.events.push_back({pl::TransportEvent::Kind::Disconnected, 0, {}, {}}); break;
        case 3: wire.events.push_back({pl::TransportEvent::Kind::Received, 0, pl::EncodeMessage(Message(r, client->roomId())), {}}); break;
        default: Call(*client, engine, r, car); break;
      }
      client->Service();
      // The client's own player is in every room it is in, and only there.
      if (client->inRoom() != client->FindPlayer(client->localPlayer().actorNumber).has_value()) __builtin_trap();
    }
  }
  pl::Log::SetStderr(true);
  return 0;
}
