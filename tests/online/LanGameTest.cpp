#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/net/EnetTransport.h"
#include "platform/net/LanBeacon.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomListener.h"
#include "racing/online/LanHost.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Sends raw datagrams to a browser on loopback.
void SendRaw(uint16_t port, const std::vector<uint8_t>& bytes) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // An empty vector still sends a datagram of length zero, which the browser has to count like the
  // other malformed ones.
  sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(s);
}

TEST(LanBrowserTest, ListsItsVersionIgnoresOthersAndCountsWhatIsNoBeacon) {
  LanBrowser browser("v1", 0);
  ASSERT_TRUE(browser.listening());
  std::vector<uint8_t> good = LanBeacon{"v1", 47000, 2}.Encode();
  auto with = [&](size_t at, uint8_t value) {
    auto b = good;
    b[at] = value;
    return b;
  };
  auto cut = good;
  cut.pop_back();
  auto longer = good;
  longer.push_back('x');
  const std::vector<std::vector<uint8_t>> malformed = {
      {}, {'P', 'L', 'A', 'N'}, with(0, 'X'), with(4, 2), cut, longer, LanBeacon{"v1", 0, 2}.Encode(), with(10, 0x07),
      std::vector<uint8_t>(300, 'P'),
  };
  for (const auto& bytes : malformed) SendRaw(browser.port(), bytes);
  SendRaw(browser.port(), LanBeacon{"v2", 47001, 1}.Encode());
  LanBeaconSender host(browser.port(), "127.0.0.1:" + std::to_string(browser.port()));
  double start = Now();
  while (browser.hosts().empty() && Now() - start < 2) {
    host.Tick(Now(), LanBeacon{"v1", 47000, 2});
    browser.Poll(Now());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(browser.hosts().size(), 1u);
  EXPECT_EQ(browser.hosts()[0].address, "127.0.0.1:47000");
  EXPECT_EQ(browser.hosts()[0].rooms, 2);
  EXPECT_EQ(browser.otherVersion(), 1u);
  EXPECT_EQ(browser.dropped(), malformed.size());
}

TEST(LanBrowserTest, OnlyHostsThatAnswerAreListedEachWithItsPortAndTheListIsBounded) {
  LanBrowser browser("v1", 0);
  ASSERT_TRUE(browser.listening());
  std::string to = "127.0.0.1:" + std::to_string(browser.port());
  // Twenty real hosts on one address, told apart by their ports...
  std::vector<std::unique_ptr<LanBeaconSender>> hosts;
  for (int i = 0; i < 20; ++i) hosts.push_back(std::make_unique<LanBeaconSender>(browser.port(), to));
  // ...among beacons from sockets that never answer, as forged ones with another's address.
  auto forge = [&](uint16_t port) { SendRaw(browser.port(), LanBeacon{"v1", port, 1}.Encode()); };
  double start = Now();
  for (int round = 0; Now() - start < 1.0; ++round) {
    for (int i = 0; i < 8; ++i) forge(static_cast<uint16_t>(40000 + round * 8 + i));
    for (size_t i = 0; i < hosts.size(); ++i)
      hosts[i]->Tick(Now(), LanBeacon{"v1", static_cast<uint16_t>(47000 + i), 1});
    browser.Poll(Now());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(browser.hosts().size(), LanBrowser::kMaxHosts);
  for (const auto& h : browser.hosts()) {
    int port = std::stoi(h.address.substr(h.address.rfind(':') + 1));
    EXPECT_TRUE(port >= 47000 && port < 47020) << h.address << " is a forged host";
  }
  EXPECT_GT(browser.unconfirmed(), 100u);
}

struct Cause : RoomListener {
  std::string why;
  void OnDisconnected(const std::string& cause) override { why = cause; }
};

// A game that hosts, and another that hears its beacon on loopback, in one engine.
class LanGameTest : public testing::SceneFixture {
 protected:
  // Members are initialised in declaration order, so browser must stay declared before host, which
  // needs its port. The half second lets a silent host be forgotten well within Until's five
  // seconds.
  LanGameTest() : browser("lan-test", 0), host("lan-test", browser.port(), "127.0.0.1:" + std::to_string(browser.port())) {
    browser.forgetSeconds = 0.5;
  }
  std::unique_ptr<RoomClient> Game(const std::string& address, Cause* cause) {
    auto where = RoomSettings::Parse(address);
    auto c = std::make_unique<RoomClient>(engine, std::make_unique<EnetClientTransport>(where->host, where->port), *where);
    c->AddListener(cause);
    c->ConnectUsingSettings("lan-test");
    return c;
  }
  // Stepping the engine, the host and the browser in one loop lets a condition depend on all
  // three; false means the time ran out.
  template <typename F>
  bool Until(F done, double seconds = 5) {
    double end = Now() + seconds;
    while (Now() < end) {
      Step();
      host.Poll();
      browser.Poll(Now());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  LanBrowser browser;
  LanHost host;
};

TEST_F(LanGameTest, AGameHearsTheHostJoinsItsRoomAndIsToldWhenTheHostLeaves) {
  ASSERT_TRUE(browser.listening());
  ASSERT_TRUE(host.Start());
  // Game hands these to the clients as raw pointers, so they are declared first and outlive them.
  Cause hostCause, guestCause;
  auto own = Game("127.0.0.1:" + std::to_string(host.port()), &hostCause);
  ASSERT_TRUE(Until([&] { return own->insideLobby(); }));
  RoomOptions options;
  options.maxPlayers = 10;
  own->CreateRoom("1500", options);
  ASSERT_TRUE(Until([&] { return own->inRoom() && !browser.hosts().empty() && browser.hosts()[0].rooms == 1; }));
  // Copied, since later polls may change the browser's list.
  std::string heard = browser.hosts()[0].address;
  EXPECT_EQ(heard, "127.0.0.1:" + std::to_string(host.port()));

  auto guest = Game(heard, &guestCause);
  ASSERT_TRUE(Until([&] { return guest->insideLobby(); }));
  guest->JoinRandomRoom({}, 10);
  ASSERT_TRUE(Until([&] { return guest->inRoom() && own->playerCount() == 2; }));
  EXPECT_EQ(guest->roomName(), "1500");

  host.Stop();
  EXPECT_TRUE(Until([&] { return !guest->isConnected() && !own->isConnected(); }));
  EXPECT_EQ(guestCause.why, LanHost::kClosedMessage);
  EXPECT_EQ(hostCause.why, LanHost::kClosedMessage);
  EXPECT_TRUE(Until([&] { return browser.hosts().empty(); })) << "a host that went quiet is forgotten";
}

}  // namespace
}  // namespace pl
