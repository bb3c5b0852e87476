#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/NetMessage.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"

namespace pl {
namespace {

// An ENet link that connects and then never says a word, as a scanner or a stuck client does.
struct SilentLink {
  explicit SilentLink(uint16_t port) : link("127.0.0.1", port) { link.Connect(); }
  void Poll() {
    TransportEvent e;
    // Drains the waiting events. The flags are never cleared, so a link that connected and was
    // later dropped keeps both.
    while (link.Poll(e)) {
      if (e.kind == TransportEvent::Kind::Connected) connected = true;
      if (e.kind == TransportEvent::Kind::Disconnected) dropped = true;
    }
  }
  EnetClientTransport link;
  bool connected = false;
  bool dropped = false;
};

class SilentLinksTest : public ::testing::Test {
 protected:
  SilentLinksTest() {
    Log::SetStderr(false);
    limits.maxPeers = 8;
    limits.maxLinksPerAddress = 4;
    limits.greetingSeconds = 1.5;
    limits.loggedLinksPerMinute = 3;
    transport = EnetServerTransport::Listen("127.0.0.1", 0, limits.maxPeers, limits.maxPacketBytes);
    server = std::make_unique<RoomServer>(*transport, directory, limits);
  }
  ~SilentLinksTest() override { Log::SetStderr(true); }

  // Runs the server and every link in real time until `done` or five seconds pass.
  template <typename F>
  bool Until(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      server->Poll(2);
      for (auto& l : links) l->Poll();
      if (done()) return true;
    }
    return false;
  }
  int Count(bool SilentLink::*flag) const {
    int n = 0;
    for (const auto& l : links) n += (*l).*flag;
    return n;
  }

  LogCapture log;
  ServerLimits limits;
  std::unique_ptr<EnetServerTransport> transport;
  InMemoryRoomDirectory directory;
  // The server is built from the transport and the directory above it; this order destroys it
  // before them.
  std::unique_ptr<RoomServer> server;
  std::vector<std::unique_ptr<SilentLink>> links;
};

TEST_F(SilentLinksTest, SilentLinksAreBoundedPerAddressAndDroppedSoTheSeatsComeBack) {
  ASSERT_TRUE(transport);
  for (int i = 0; i < 7; ++i) links.push_back(std::make_unique<SilentLink>(transport->port()));
  // Of the seven links, four fill the address's limit and the other three are refused, although
  // maxPeers of 8 would have room for them.
  ASSERT_TRUE(Until([&] { return server->stats().linksRefused == 3 && server->peerCount() == 4; }))
      << "one address holds at most four links";
  EXPECT_EQ(server->stats().linksDropped, 0u) << "not before the greeting time is up";

  ASSERT_TRUE(Until([&] { return Count(&SilentLink::dropped) == 7; })) << "every silent link goes";
  // All seven links see a disconnect, but linksDropped counts just the four that held seats; the
  // three refused ones stay in linksRefused.
  EXPECT_EQ(server->stats().linksDropped, 4u);
  EXPECT_EQ(server->peerCount(), 0u);

  // Seven events, three lines: the rest only counted.
  int lines = 0;
  for (const LogLine& line : log.Lines())
    lines += line.text.find("turned away") != std::string::npos || line.text.find("dropped") != std::string::npos;
  EXPECT_EQ(lines, 3);

  // A real game now gets a seat and stays past the greeting time.
  EnetClientTransport game("127.0.0.1", transport->port());
  game.Connect();
  bool welcomed = false, lost = false;
  auto pump = [&] {
    TransportEvent e;
    while (game.Poll(e)) {
      if (e.kind == TransportEvent::Kind::Connected)
        game.Send(EncodeMessage(msg::Hello{kRoomProtocolVersion, "v1", "Ana"}), Delivery::Reliable);
      if (e.kind == TransportEvent::Kind::Disconnected) lost = true;
      if (e.kind == TransportEvent::Kind::Received)
        if (auto m = DecodeMessage(e.data); m && std::holds_alternative<msg::Welcome>(*m)) welcomed = true;
    }
    game.Flush();
  };
  ASSERT_TRUE(Until([&] { pump(); return welcomed; }));
  // 1.8 s outlasts the 1.5 s greeting limit and stays well inside the five seconds Until allows,
  // so the wait ends by its own condition.
  auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
  Until([&] { pump(); return std::chrono::steady_clock::now() > later; });
  EXPECT_FALSE(lost);
  EXPECT_EQ(server->peerCount(), 1u);
}

// Connect requests that never answer the server's reply, all from one address other than the
// game's (127.0.0.2), all sent at once from one socket.
struct HalfOpenFlood {
  HalfOpenFlood(uint16_t port, int requests) {
    ENetAddress from{};
    enet_address_set_host(&from, "127.0.0.2");
    host = enet_host_create(&from, static_cast<size_t>(requests), 2, 0, 0);
    if (!host) return;
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = port;
    for (int i = 0; i < requests; ++i) enet_host_connect(host, &to, 2, 0);
    enet_host_flush(host);
  }
  ~HalfOpenFlood() {
    if (host) enet_host_destroy(host);
  }
  ENetHost* host = nullptr;
};

TEST_F(SilentLinksTest, HalfOpenLinksAreBoundedPerAddressCountedAndShortLived) {
  ASSERT_TRUE(transport);
  transport->BoundHalfOpen(2, 1.0);
  HalfOpenFlood flood(transport->port(), 100);
  ASSERT_TRUE(flood.host);
  ASSERT_TRUE(Until([&] { return server->stats().connectsRefused >= 90; }))
      << "refused: " << server->stats().connectsRefused;
  EXPECT_LE(transport->halfOpen(), 2u);

  // The server's eight slots are not taken: a real game gets in at once.
  links.push_back(std::make_unique<SilentLink>(transport->port()));
  ASSERT_TRUE(Until([&] { return links[0]->connected; }));

  bool logged = false;
  for (const LogLine& line : log.Lines())
    logged |= line.text.find("connect requests from 127.0.0.2 turned away") != std::string::npos;
  EXPECT_TRUE(logged);
  // The two admitted ones are not kept for half a minute either.
  EXPECT_TRUE(Until([&] { return transport->halfOpen() == 0; }));
}

}  // namespace
}  // namespace pl
