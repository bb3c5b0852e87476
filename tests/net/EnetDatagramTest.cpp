#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/net/EnetTransport.h"
#include "platform/net/NetMessage.h"

namespace pl {
namespace {

// A server's snapshot datagrams outside the link: batched into one system call, and taken by
// the client only from the server's address with the client's key.
class EnetDatagramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = EnetServerTransport::Listen("127.0.0.1", 0, 4, 4096);
    ASSERT_TRUE(server);
    client = std::make_unique<EnetClientTransport>("127.0.0.1", server->port());
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(Pump([&] { return peer != 0 && connected; }));
    ASSERT_TRUE(client->AcceptDatagrams(kKey));
  }
  // Runs both ends until `done` or `seconds` pass; what the client receives lands in `got`.
  template <typename F>
  bool Pump(F done, double seconds = 2) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      TransportEvent e;
      while (server->Poll(e, 1))
        if (e.kind == TransportEvent::Kind::Connected) peer = e.peer;
      while (client->Poll(e)) {
        if (e.kind == TransportEvent::Kind::Connected) connected = true;
        if (e.kind == TransportEvent::Kind::Received) got.push_back(e.data);
      }
      client->Flush();
      server->Flush();
      if (done()) return true;
    }
    return false;
  }
  static std::vector<uint8_t> Datagram(uint64_t key, uint8_t mark) {
    std::vector<uint8_t> d;
    WriteDatagramPrefix(d, key);
    d.push_back(mark);
    return d;
  }

  static constexpr uint64_t kKey = 0x5eed5eed12345678ull;
  std::unique_ptr<EnetServerTransport> server;
  std::unique_ptr<EnetClientTransport> client;
  PeerId peer = 0;
  bool connected = false;
  std::vector<std::vector<uint8_t>> got;
};

TEST_F(EnetDatagramTest, ATicksDatagramsLeaveInOneCallAndOnlyKeyedOnesFromTheServerArrive) {
  for (uint8_t i = 0; i < 50; ++i) server->QueueDatagram(peer, Datagram(kKey, i));
  server->QueueDatagram(peer, Datagram(kKey + 1, 99));  // another client's key
  server->SendQueued();
  EXPECT_EQ(server->datagramSendCalls(), 1u);
  EXPECT_EQ(server->datagramsSent(), 51u);

  ASSERT_TRUE(Pump([&] { return got.size() >= 50; }));
  ASSERT_EQ(got.size(), 50u);
  for (uint8_t i = 0; i < 50; ++i) EXPECT_EQ(got[i], std::vector<uint8_t>{i}) << "without the prefix, in order";

  // The right key from another address: someone who learnt it is still not the server.
  got.clear();
  int forger = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(client->localPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto forged = Datagram(kKey, 77);
  for (int i = 0; i < 5; ++i)
    sendto(forger, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(forger);
  server->QueueDatagram(peer, Datagram(kKey, 1));
  server->SendQueued();
  ASSERT_TRUE(Pump([&] { return !got.empty(); }));
  Pump([] { return false; }, 0.2);
  EXPECT_EQ(got, std::vector<std::vector<uint8_t>>{{1}});
}

// A peer's id finds its ENet slot directly; a slot taken by the next link must not let the
// old id reach the newcomer, nor hand the server the old link's books.
TEST_F(EnetDatagramTest, AGoneLinksIdReachesNoOneWhenItsSlotIsTakenAgain) {
  int books = 0;
  PeerId first = peer;
  server->Attach(first, &books);
  client->Send({42}, Delivery::Reliable);
  void* attached = nullptr;
  auto pumpServer = [&](auto done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end && !done()) {
      TransportEvent e;
      while (server->Poll(e, 1)) {
        if (e.kind == TransportEvent::Kind::Connected) peer = e.peer;
        if (e.kind == TransportEvent::Kind::Received) attached = e.attached;
        if (e.kind == TransportEvent::Kind::Disconnected && e.peer == first) first = 0;
      }
      TransportEvent c;
      while (client->Poll(c))
        if (c.kind == TransportEvent::Kind::Connected) connected = true;
      if (client) client->Flush();
      server->Flush();
    }
    return done();
  };
  ASSERT_TRUE(pumpServer([&] { return attached != nullptr; }));
  EXPECT_EQ(attached, &books) << "the server's books come back with the peer's packets";

  PeerId gone = peer;
  server->DisconnectPeer(gone);
  ASSERT_TRUE(pumpServer([&] { return first == 0; }));
  connected = false;
  ASSERT_TRUE(client->Connect());
  ASSERT_TRUE(pumpServer([&] { return peer != gone && connected; }));
  EXPECT_NE(peer, gone);
  ASSERT_TRUE(client->AcceptDatagrams(kKey));

  server->QueueDatagram(gone, Datagram(kKey, 1));
  server->Send(gone, {7}, Delivery::Reliable);
  server->Attach(gone, &books);
  server->QueueDatagram(peer, Datagram(kKey, 2));
  server->SendQueued();
  ASSERT_TRUE(Pump([&] { return !got.empty(); }));
  Pump([] { return false; }, 0.2);
  EXPECT_EQ(got, std::vector<std::vector<uint8_t>>{{2}}) << "only the new link's own datagram";

  attached = &books;
  client->Send({43}, Delivery::Reliable);
  ASSERT_TRUE(pumpServer([&] { return attached == nullptr; })) << "the new link starts with no books";
}

// The server reads its socket a batch at a time and hands ENet the datagrams one by one: what
// waits is read in a call or two, one too large for ENet is dropped, and the link's own
// packets still arrive.
TEST_F(EnetDatagramTest, TheServerReadsWaitingDatagramsInBatchesAndDropsOversizedOnes) {
  int junk = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(server->port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<uint8_t> noise(40, 0xee), huge(6000, 0xee);
  for (int i = 0; i < 50; ++i) sendto(junk, noise.data(), noise.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  sendto(junk, huge.data(), huge.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(junk);
  client->Send({5}, Delivery::Reliable);
  client->Flush();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  uint64_t before = server->datagramReceiveCalls();
  std::vector<std::vector<uint8_t>> received;
  TransportEvent e;
  while (server->Poll(e, 0))
    if (e.kind == TransportEvent::Kind::Received) received.push_back(e.data);
  uint64_t calls = server->datagramReceiveCalls() - before;
  EXPECT_GE(calls, 1u) << "read through the batch, not one system call a datagram in ENet";
  EXPECT_LE(calls, 3u) << "52 datagrams, 64 a call, and the empty read";
  EXPECT_EQ(received, std::vector<std::vector<uint8_t>>{{5}});
}

}  // namespace
}  // namespace pl
