#include "LoadPlayers.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unordered_map>
#include <random>
#include <thread>

#include "platform/net/CarSnapshot.h"
#include "platform/net/NetMessage.h"
#include "platform/net/SnapshotEntry.h"
#include "platform/net/SnapshotReceiver.h"
#include "platform/net/StatePacer.h"

namespace pl::bench {
namespace {

constexpr const char* kVersion = "loadgen-1";
constexpr const char* kCarPrefab = "NetworkedVehicles/Car";
// The game aims a frame and 4 ms early; these players look each millisecond, but on a busy
// machine a thread of a thousand of them runs late by several.
constexpr double kPacingLead = 0.010;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The plain stream has no stamp of its own: the sequence rides in the gear and the send time
// (0.1 ms, 31 bits) in the wheel set, two integers the relay passes on untouched.
constexpr int64_t kPlainStampWrap = int64_t{1} << 31;

struct Player {
  enum class Stage { Connecting, Greeted, Lobby, Joining, Creating, InRoom, Lost } stage = Stage::Connecting;
  ENetPeer* peer = nullptr;
  int index = 0;
  int actor = 0;
  int mates = 0;  // the others in its room
  bool snapshots = false;
  uint64_t datagramKey = 0;
  uint8_t sequence = 0;
  double nextSend = 0;
  double retryAt = 0;
  SnapshotReceiver receiver;
  StatePacer pacer;
  uint32_t lastPing = 0;  // ENet's clock
  // Its size also serves as the number of distinct cars this player has received.
  std::map<int, uint8_t> lastSequence;  // by sender's view id
};

void Send(Player& p, const NetMessage& m, bool reliable) {
  auto bytes = EncodeMessage(m);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes over the packet only when the send succeeds; after a failure it still belongs to
  // the caller. Reliable messages use channel 0 and states channel 1, so a resend on one does not
  // hold up the other.
  if (enet_peer_send(p.peer, reliable ? 0 : 1, packet) < 0) enet_packet_destroy(packet);
}

// The property and its value match what JoinRandom asks for, so that other simulated players can
// find the room.
RoomOptions Level(int roomSize) {
  RoomOptions o;
  o.maxPlayers = roomSize;
  o.customRoomProperties = {{"levelIndex", int32_t{1}}};
  o.customRoomPropertiesForLobby = {"levelIndex"};
  return o;
}

// A circle of radius 100 at 0.5 radians a second, so the speed is 50 and the velocity is the exact
// derivative of the position. The index shifts each player by one radian along the circle.
CarSnapshot Driving(const Player& p, double now) {
  CarSnapshot car;
  double a = now * 0.5 + p.index;
  car.position = Vec3(static_cast<float>(100 * std::cos(a)), 0.5f, static_cast<float>(100 * std::sin(a)));
  car.rotation = glm::angleAxis(static_cast<float>(-a), Vec3(0, 1, 0));
  car.velocity = Vec3(static_cast<float>(-50 * std::sin(a)), 0, static_cast<float>(50 * std::cos(a)));
  car.gas = 0.7f;
  car.steer = static_cast<float>(0.3 * std::sin(now));
  car.gear = 3;
  car.engineRunning = true;
  car.paint = Vec3(0.8f, 0.1f, 0.1f);
  car.wheelSet = 2;
  return car;
}

class Players;
// ENet's intercept hook has no user data; each thread runs one set of players.
thread_local Players* current = nullptr;

class Players {
 public:
  Players(const LoadPlan& plan, const std::atomic<LoadPhase>& phase, std::atomic<int>& joined)
      : plan_(plan), phase_(phase), joined_(joined), random_(static_cast<unsigned>(plan.firstPlayer + 1)) {}

  LoadTally Run() {
    host_ = enet_host_create(nullptr, static_cast<size_t>(plan_.players), 2, 0, 0);
    if (!host_ || plan_.servers.empty()) return tally_;
    // Big buffers: a tick's datagrams for a thousand players arrive at once.
    for (int option : {SO_RCVBUFFORCE, SO_SNDBUFFORCE}) {
      int bytes = 8 << 20;
      setsockopt(host_->socket, SOL_SOCKET, option, &bytes, sizeof bytes);
    }
    current = this;
    host_->intercept = &Players::Intercept;
    std::vector<ENetAddress> servers;
    for (const auto& [name, port] : plan_.servers) {
      ENetAddress a{};
      enet_address_set_host(&a, name.c_str());
      a.port = port;
      servers.push_back(a);
    }
    players_.resize(static_cast<size_t>(plan_.players));
    tally_.players = players_.size();
    // Connect a few at a time, so the rooms fill one after another as they would in a game.
    size_t connected = 0;
    double nextConnect = Now();
    bool measuring = false;
    auto wakeAt = std::chrono::steady_clock::now();
    while (phase_.load() != LoadPhase::Done) {
      double now = Now();
      if (connected < players_.size() && now >= nextConnect) {
        Player& p = players_[connected];
        p.index = plan_.firstPlayer + static_cast<int>(connected);
        p.peer = enet_host_connect(host_, &servers[static_cast<size_t>(p.index) % servers.size()], 2, 0);
        if (p.peer) p.peer->data = &p;
        ++connected;
        nextConnect = now + 0.004;
      }
      if (!measuring && phase_.load() == LoadPhase::Measuring) measuring = true;
      measuring_ = measuring;
      ENetEvent e;
      // Waiting on the socket, each datagram that finds the thread asleep wakes it, and on one
      // machine the sender pays for that wake-up inside its send. A game polls on its own
      // schedule (each frame), so by default the players look every millisecond instead.
      int got = enet_host_service(host_, &e, plan_.wakeOnDatagram ? 1 : 0);
      if (got <= 0 && !plan_.wakeOnDatagram) {
        std::this_thread::sleep_until(wakeAt);
        got = enet_host_service(host_, &e, 0);
      }
      wakeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
      while (got > 0) {
        Handle(e, Now(), measuring);
        got = enet_host_check_events(host_, &e);
      }
      SendDue(Now(), measuring);
      PingNowAndThen();
      enet_host_flush(host_);
    }
    for (const Player& p : players_) {
      tally_.inRoom += p.stage == Player::Stage::InRoom;
      tally_.roomMates += static_cast<uint64_t>(p.mates);
    }
    for (Player& p : players_)
      if (p.peer) enet_peer_disconnect_now(p.peer, 0);
    enet_host_flush(host_);
    enet_host_destroy(host_);
    return tally_;
  }

 private:
  // A snapshot datagram outside the link: the key says whose it is.
  static int Intercept(ENetHost* host, ENetEvent*) {
    auto key = ReadDatagramPrefix(host->receivedData, host->receivedDataLength);
    if (!key) return 0;
    auto it = current->byKey_.find(*key);
    if (it == current->byKey_.end()) return 1;
    // As the game does: a snapshot from the server counts as hearing from it, so no heartbeat.
    if (ENetPeer* peer = it->second->peer;
        peer && host->receivedAddress.host == peer->address.host && host->receivedAddress.port == peer->address.port)
      peer->lastReceiveTime = host->serviceTime;
    auto message = DecodeMessage(host->receivedData + kDatagramPrefixBytes, host->receivedDataLength - kDatagramPrefixBytes);
    if (auto* snapshots = message ? std::get_if<msg::Snapshots>(&*message) : nullptr)
      current->On(*it->second, *snapshots, Now(), current->measuring_, ArrivedAt(host->socket));
    return 1;
  }

  // When the datagram just read reached the socket, on the steady clock: the kernel stamps
  // each one as it arrives (SIOCGSTAMPNS, on the wall clock), so the time after the server's
  // tick leaves out how late this thread came to read it. -1 when there is no stamp.
  static double ArrivedAt(int socket) {
    timespec stamp{}, wall{}, steady{};
    if (ioctl(socket, SIOCGSTAMPNS, &stamp) != 0) return -1;
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &steady);
    auto seconds = [](const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; };
    return seconds(stamp) - (seconds(wall) - seconds(steady));
  }

  void Handle(ENetEvent& e, double now, bool measuring) {
    auto* p = static_cast<Player*>(e.peer->data);
    if (!p) return;
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
      // As the game's link: ENet's throttle never drops the car states.
      enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
      Send(*p, msg::Hello{kRoomProtocolVersion, kVersion, "P" + std::to_string(p->index)}, true);
      uint32_t features = msg::ClientFeatures::kRoomIds | (plan_.snapshots ? msg::ClientFeatures::kSnapshots : 0u) |
                          (plan_.snapshots && plan_.paced ? msg::ClientFeatures::kPacedStates : 0u);
      if (plan_.snapshots && plan_.datagrams) {
        features |= msg::ClientFeatures::kDatagrams;
        p->datagramKey = (static_cast<uint64_t>(random_()) << 32 | random_()) | 1;
        byKey_[p->datagramKey] = p;
      }
      Send(*p, msg::ClientFeatures{features}, true);
      if (p->datagramKey) Send(*p, msg::DatagramKey{p->datagramKey}, true);
      return;
    }
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
      // A link the server dropped or that timed out: its player sends and counts no more.
      if (p->stage != Player::Stage::Lost) ++tally_.linksLost;
      p->stage = Player::Stage::Lost;
      p->peer = nullptr;
      e.peer->data = nullptr;
      return;
    }
    if (e.type != ENET_EVENT_TYPE_RECEIVE) return;
    // As a snapshot from the server does (Intercept): a player that hears states arrive sends no
    // heartbeat, whichever target it plays against, so neither target answers pings the other
    // is spared.
    e.peer->lastReceiveTime = host_->serviceTime;
    auto message = DecodeMessage(e.packet->data, e.packet->dataLength);
    enet_packet_destroy(e.packet);
    if (!message) return;
    std::visit([&](const auto& m) { On(*p, m, now, measuring); }, *message);
  }

  template <typename M>
  void On(Player&, const M&, double, bool) {}
  void On(Player& p, const msg::Welcome&, double, bool) {
    p.stage = Player::Stage::Greeted;
    Send(p, msg::JoinLobby{}, true);
  }
  void On(Player& p, const msg::ServerFeatures& m, double, bool) {
    p.snapshots = (m.bits & msg::ClientFeatures::kSnapshots) != 0;
  }
  void On(Player& p, const msg::TickRate& m, double, bool) { p.pacer.SetTickRate(m.ticksPerSecond); }
  void On(Player& p, const msg::LobbyJoined&, double, bool) { JoinRandom(p); }
  void JoinRandom(Player& p) {
    p.stage = Player::Stage::Joining;
    Send(p, msg::JoinRandom{{{"levelIndex", int32_t{1}}}, plan_.roomSize}, true);
  }
  void On(Player& p, const msg::JoinFailed& m, double, bool) {
    if (m.op == msg::JoinFailed::Op::JoinRandom) {
      p.stage = Player::Stage::Creating;
      std::uniform_int_distribution<int> label(1000, 1999);
      Send(p, msg::CreateRoom{std::to_string(label(random_)), Level(plan_.roomSize)}, true);
    } else {
      JoinRandom(p);
    }
  }
  void On(Player& p, const msg::RoomJoined& m, double now, bool) {
    p.stage = Player::Stage::InRoom;
    p.actor = m.actor;
    p.mates = static_cast<int>(m.players.size()) - 1;
    Send(p, msg::SetName{p.actor, "P" + std::to_string(p.index)}, true);
    Send(p, msg::Instantiate{p.actor, p.actor * 1000 + 1, kCarPrefab, Vec3(0), Quat(1, 0, 0, 0), 0}, true);
    std::uniform_real_distribution<double> phase(0.0, 1.0 / plan_.statesPerSecond);
    // The car is made on the reliable channel; states sent at once could overtake it.
    p.nextSend = now + 0.5 + phase(random_);
    joined_.fetch_add(1);
  }
  void On(Player& p, const msg::PlayerJoined&, double, bool) { ++p.mates; }
  void On(Player& p, const msg::PlayerLeft&, double, bool) { --p.mates; }
  void On(Player& p, const msg::State& m, double now, bool measuring) {
    auto car = CarSnapshot::FromStream(m.payload);
    if (!car) return;
    auto sent = static_cast<int64_t>(car->wheelSet);
    auto here = static_cast<int64_t>(std::floor(now * 1e4)) % kPlainStampWrap;
    double latency = static_cast<double>((here - sent + kPlainStampWrap) % kPlainStampWrap) * 0.1;
    Received(p, m.viewId, static_cast<uint8_t>(car->gear), latency, -1, measuring);
  }
  void On(Player& p, const msg::Snapshots& m, double now, bool measuring, double arrived = -1) {
    p.pacer.Arrived(m.tick, now);
    auto cars = p.receiver.Receive(m, now);
    if (!cars) return;
    // The server stamps its send time on the steady clock this process shares with it.
    auto here = static_cast<uint16_t>(static_cast<int64_t>(std::floor(now * 1e4)));
    auto reached = arrived >= 0 ? static_cast<uint16_t>(static_cast<int64_t>(std::floor(arrived * 1e4))) : here;
    double afterTick = static_cast<uint16_t>(reached - m.sentAt) * 0.1;
    for (const SnapshotReceiver::Car& c : *cars)
      Received(p, c.entry.viewId, c.entry.sequence, static_cast<uint16_t>(here - c.entry.sentAt) * 0.1, afterTick,
               measuring);
  }

  void Received(Player& p, int viewId, uint8_t sequence, double latencyMs, double afterTickMs, bool measuring) {
    // Only a state newer than the last one of that car counts; a repeat or a late one does not.
    auto [it, fresh] = p.lastSequence.emplace(viewId, sequence);
    if (!fresh) {
      auto ahead = static_cast<uint8_t>(sequence - it->second);
      if (ahead == 0 || ahead >= 128) return;
      it->second = sequence;
    }
    if (!measuring) return;
    ++tally_.statesReceived;
    tally_.latencyMs.push_back(static_cast<float>(latencyMs));
    if (afterTickMs >= 0) tally_.afterTickMs.push_back(static_cast<float>(afterTickMs));
  }

  // As the game's link: with no heartbeat while snapshots flow, a ping every two seconds keeps
  // the round trip known.
  void PingNowAndThen() {
    for (Player& p : players_)
      if (p.peer && p.datagramKey && p.stage == Player::Stage::InRoom &&
          ENET_TIME_DIFFERENCE(host_->serviceTime, p.lastPing) >= 2000) {
        enet_peer_ping(p.peer);
        p.lastPing = host_->serviceTime;
      }
  }

  void SendDue(double now, bool measuring) {
    double period = 1.0 / plan_.statesPerSecond;
    for (Player& p : players_) {
      if (p.stage != Player::Stage::InRoom || now < p.nextSend) continue;
      // Like the game: aimed at the server's ticks once it told their rate.
      double roundTrip = p.peer ? p.peer->roundTripTime / 1000.0 : 0.0;
      p.nextSend = p.pacer.Next(p.nextSend, period, roundTrip, kPacingLead);
      if (p.nextSend <= now) p.nextSend = p.pacer.Next(now, period, roundTrip, kPacingLead);
      CarSnapshot car = Driving(p, now);
      ++p.sequence;
      int viewId = p.actor * 1000 + 1;
      if (p.snapshots) {
        msg::PackedState out;
        std::tie(out.ackTick, out.ackMask) = p.receiver.TakeAcknowledgement();
        auto stamp = static_cast<uint16_t>(static_cast<int64_t>(std::floor(now * 1e4)));
        WriteSnapshotEntry(out.entry, SnapshotEntry{viewId, p.sequence, stamp, *PackedCar::Pack(car)});
        Send(p, out, false);
      } else {
        car.gear = p.sequence;
        car.wheelSet = static_cast<int32_t>(static_cast<int64_t>(std::floor(now * 1e4)) % kPlainStampWrap);
        Send(p, msg::State{p.actor, viewId, car.ToStream()}, false);
      }
      if (measuring) {
        ++tally_.statesSent;
        tally_.statesOwed += static_cast<uint64_t>(std::max(0, p.mates));
      }
    }
  }

  const LoadPlan& plan_;
  const std::atomic<LoadPhase>& phase_;
  std::atomic<int>& joined_;
  std::mt19937 random_;
  ENetHost* host_ = nullptr;
  std::vector<Player> players_;
  std::unordered_map<uint64_t, Player*> byKey_;
  bool measuring_ = false;
  LoadTally tally_;
};

}  // namespace

LoadTally RunLoadPlayers(const LoadPlan& plan, const std::atomic<LoadPhase>& phase, std::atomic<int>& joined) {
  Players players(plan, phase, joined);
  return players.Run();
}

}  // namespace pl::bench
