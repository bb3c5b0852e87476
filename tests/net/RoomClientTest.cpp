#include "platform/net/RoomClient.h"

#include <gtest/gtest.h>

#include "platform/net/CarObserver.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomListener.h"
#include "server/InMemoryRoomDirectory.h"
#include "server/RoomServer.h"
#include "support/SceneFixture.h"

namespace pl {
namespace {

// Writes each callback down as a short string, so a test can compare the whole sequence at once
// and catch a missing, extra or misplaced call.
struct Recorder : RoomListener {
  std::vector<std::string> events;
  std::function<void(const NetPlayer&)> onLeft;
  void OnConnectedToServer() override { events.push_back("connected"); }
  void OnJoinedLobby() override { events.push_back("lobby"); }
  void OnJoinRandomFailed(int, const std::string&) override { events.push_back("random failed"); }
  void OnCreateRoomFailed(int, const std::string&) override { events.push_back("create failed"); }
  void OnCreatedRoom() override { events.push_back("created"); }
  void OnJoinedRoom() override { events.push_back("joined"); }
  void OnLeftRoom() override { events.push_back("left"); }
  void OnPlayerEnteredRoom(const NetPlayer& p) override { events.push_back("entered " + p.nickName); }
  void OnPlayerLeftRoom(const NetPlayer& p) override {
    events.push_back("player left " + p.nickName);
    // Runs inside the callback, so a test can look at the client's state at that very moment. Most
    // tests leave it unset, and calling an empty std::function would throw.
    if (onLeft) onLeft(p);
  }
  void OnDisconnected(const std::string&) override { events.push_back("disconnected"); }
};

// A networked test object: the owner sends `value`, the other copies keep the last received.
class Probe : public Behaviour, public NetObserver {
  PL_BEHAVIOUR(Probe)
 public:
  int value = 0;
  int received = 0;
  // Stays -1 when `Awake` finds no view, which no view id in these tests equals.
  int viewSeenAtAwake = -1;
  bool mineAtAwake = false;
  // The prefab factory adds no NetworkView, so finding one here shows that the view was attached,
  // with its id and owner set, before `Awake` ran.
  void Awake() override {
    if (auto* v = GetComponent<NetworkView>()) {
      viewSeenAtAwake = v->viewID();
      mineAtAwake = v->isMine();
    }
  }
  void OnSerializeView(NetStream& s, const NetMessageInfo&) override {
    if (s.isWriting()) {
      s.SendNext(int32_t{value});
    } else if (s.ReceiveNext(value)) {
      // Counts successful reads alone, so it stays 0 on the owner's object, which only writes.
      ++received;
    }
  }
};

// A networked car: the owner sends `car`, the copies keep the last one received and whether
// it came with its send time.
class CarProbe : public Behaviour, public CarObserver {
  PL_BEHAVIOUR(CarProbe)
 public:
  CarSnapshot car;
  int received = 0;
  bool stamped = false;
  void WriteCarState(CarSnapshot& out) override { out = car; }
  void ReadCarState(const CarSnapshot& in, const NetMessageInfo& info) override {
    car = in;
    ++received;
    stamped = info.stamped;
  }
};

// The owner's side of a car from a faulty game: every other state it sends breaks off at the
// gear's direction, sent as a float; the others are `car` whole.
class BrokenCarSender : public Behaviour, public NetObserver {
  PL_BEHAVIOUR(BrokenCarSender)
 public:
  CarSnapshot car;
  int sent = 0;
  void OnSerializeView(NetStream& s, const NetMessageInfo&) override {
    if (!s.isWriting()) return;
    if (++sent % 2 == 1) {
      for (int i = 0; i < 7; ++i) s.SendNext(0.9f);
      s.SendNext(int32_t{5});
      s.SendNext(1.0f);
      return;
    }
    NetStream whole(car.ToStream());
    while (auto v = whole.ReceiveNext()) std::visit([&](const auto& x) { s.SendNext(x); }, *v);
  }
};

const RoomProperties kLevel1{{"levelIndex", int32_t{1}}};

class RoomClientTest : public testing::SceneFixture {
 protected:
  RoomClientTest() : directory(3), server(net.server(), directory) {
    engine.RegisterPrefab("Net/Probe", [](Engine& e) {
      GameObject* go = e.CreateObject("Probe");
      go->AddComponent<Probe>();
      return go;
    });
    engine.RegisterPrefab("Net/Car", [this](Engine& e) {
      GameObject* go = e.CreateObject("Car");
      if (brokenSender) go->AddComponent<BrokenCarSender>();
      else go->AddComponent<CarProbe>();
      return go;
    });
    server.clock = [this] { return engine.time().realtimeSinceStartup(); };
  }
  std::unique_ptr<RoomClient> Client(const std::string& name, Recorder* recorder = nullptr, bool snapshots = true) {
    RoomSettings settings;
    settings.snapshots = snapshots;
    auto c = std::make_unique<RoomClient>(engine, net.CreateClient(), settings);
    c->SetNickName(name);
    if (recorder) c->AddListener(recorder);
    return c;
  }
  void Pump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
      Step();
      server.Poll();
    }
  }
  // Connects, and joins the level room at random or creates "1234" when there is none.
  void Enter(RoomClient& c) {
    c.ConnectUsingSettings("v1");
    Pump();
    ASSERT_TRUE(c.insideLobby());
    c.JoinRandomRoom(kLevel1, 10);
    Pump();
    if (c.inRoom()) return;
    RoomOptions o;
    o.maxPlayers = 10;
    o.customRoomProperties = kLevel1;
    o.customRoomPropertiesForLobby = {"levelIndex"};
    c.CreateRoom("1234", o);
    Pump();
    ASSERT_TRUE(c.inRoom());
  }

  // The networked objects that client `c` holds (both clients share the test's engine).
  size_t ObjectsOf(const RoomClient& c) const {
    size_t n = 0;
    for (NetworkView* v : engine.FindObjectsOfType<NetworkView>())
      if (v->client() == &c) ++n;
    return n;
  }

  bool brokenSender = false;  // the next "Net/Car" made is a BrokenCarSender
  // The server is built from the network and the directory, so both must be declared before it;
  // members are also destroyed in reverse order, the server first.
  LoopbackNetwork net;
  InMemoryRoomDirectory directory;
  RoomServer server;
};

TEST_F(RoomClientTest, TwoClientsMeetThroughCreateAndRandomJoin) {
  Recorder ra, rb;
  auto a = Client("Ana", &ra);
  auto b = Client("Bo", &rb);
  EXPECT_EQ(a->connectionState(), ConnectionState::Disconnected);
  a->ConnectUsingSettings("v1");
  EXPECT_EQ(a->connectionState(), ConnectionState::Connecting);
  // The client is already connecting, so the connect call inside `Enter` is refused and the
  // attempt under way simply goes on.
  Enter(*a);
  Enter(*b);
  // Ana finds no room, so her failed join comes before "created" and "joined". Bo hears neither of
  // his own entry nor of Ana as an entering player; he finds her in the player list instead.
  EXPECT_EQ(ra.events, (std::vector<std::string>{"connected", "lobby", "random failed", "created", "joined", "entered Bo"}));
  EXPECT_EQ(rb.events, (std::vector<std::string>{"connected", "lobby", "joined"}));
  EXPECT_EQ(b->roomName(), "1234");
  EXPECT_EQ(b->clientState(), ClientState::Joined);
  EXPECT_STREQ(ClientStateName(b->clientState()), "Joined");
  auto players = b->playerList();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].nickName, "Ana");
  EXPECT_FALSE(players[0].isLocal);
  EXPECT_TRUE(players[1].isLocal);

  a->SetNickName("Ana2");
  Pump();
  // Players are looked up by actor number, and Ana has 1 as the first to enter the room.
  EXPECT_EQ(b->FindPlayer(1)->nickName, "Ana2");
}

TEST_F(RoomClientTest, NetworkedObjectsAreCopiedUpdatedAndDestroyedByTheirOwner) {
  auto a = Client("Ana");
  auto b = Client("Bo");
  Enter(*a);
  Enter(*b);
  GameObject* mine = a->Instantiate("Net/Probe", Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->name, "Probe(Clone)");
  Probe* own = mine->GetComponent<Probe>();
  // View ids are the actor number times 1000 plus a running number: player 1's first object gets 1
  // * 1000 + 1 = 1001.
  EXPECT_EQ(own->viewSeenAtAwake, 1001);
  EXPECT_TRUE(own->mineAtAwake);
  own->value = 42;
  Pump(12);  // past one send period at 10 a second

  auto probes = engine.FindObjectsOfType<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  Probe* copy = probes[0] == own ? probes[1] : probes[0];
  NetworkView* view = copy->GetComponent<NetworkView>();
  // The copy carries the same view id as the original; ownership is what tells them apart, and it
  // too is known by `Awake`.
  EXPECT_FALSE(copy->mineAtAwake);
  EXPECT_EQ(copy->viewSeenAtAwake, 1001);
  EXPECT_EQ(view->owner().nickName, "Ana");
  EXPECT_EQ(copy->transform()->position(), Vec3(1, 2, 3));
  EXPECT_EQ(copy->value, 42);
  // At least one, as the count depends on how many send periods fit into the pumped rounds.
  EXPECT_GE(copy->received, 1);
  EXPECT_EQ(own->received, 0);

  // The refusal is made at Bo's own client, and after pumping both objects are still there. Only
  // the owner's call below removes them, on both sides.
  EXPECT_FALSE(b->Destroy(copy->gameObject()));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "belongs to player 1"));
  Pump();
  EXPECT_EQ(engine.FindObjectsOfType<Probe>().size(), 2u);
  EXPECT_TRUE(a->Destroy(mine));
  Pump();
  EXPECT_TRUE(engine.FindObjectsOfType<Probe>().empty());
}

TEST_F(RoomClientTest, AnOlderGameAndANewOneSeeEachOthersCars) {
  auto a = Client("Ana");
  auto b = Client("Bo", nullptr, false);  // a game from before snapshots
  Enter(*a);
  Enter(*b);
  EXPECT_TRUE(a->usesSnapshots());
  EXPECT_FALSE(b->usesSnapshots());
  CarProbe* ana = a->Instantiate("Net/Car", Vec3(0), Quat(1, 0, 0, 0))->GetComponent<CarProbe>();
  CarProbe* bo = b->Instantiate("Net/Car", Vec3(0), Quat(1, 0, 0, 0))->GetComponent<CarProbe>();
  // The two cars get different values, so a copy fed from the wrong owner would show.
  ana->car.position = Vec3(5, 0, 1);
  ana->car.wheelSet = 2;
  bo->car.position = Vec3(-7, 0, 2);
  bo->car.gear = 4;
  Pump(20);

  CarProbe* anaSeenByBo = nullptr;
  CarProbe* boSeenByAna = nullptr;
  for (CarProbe* p : engine.FindObjectsOfType<CarProbe>()) {
    NetworkView* v = p->GetComponent<NetworkView>();
    // Two of the four cars are owners' originals. Of the two copies left, the one held by Bo's
    // client is Ana's car, and the other way round.
    if (v->isMine()) continue;
    (v->client() == b.get() ? anaSeenByBo : boSeenByAna) = p;
  }
  ASSERT_TRUE(anaSeenByBo && boSeenByAna);
  EXPECT_GE(anaSeenByBo->received, 1);
  // The tolerance allows for rounding on the way; the wheel set is a whole number and has to
  // arrive exactly.
  EXPECT_NEAR(anaSeenByBo->car.position.x, 5.0f, 0.005f);
  EXPECT_EQ(anaSeenByBo->car.wheelSet, 2);
  EXPECT_FALSE(anaSeenByBo->stamped);  // the plain stream, as the older game always got it
  EXPECT_GE(boSeenByAna->received, 1);
  EXPECT_EQ(boSeenByAna->car.position.x, -7.0f);
  EXPECT_EQ(boSeenByAna->car.gear, 4);
  EXPECT_TRUE(boSeenByAna->stamped);  // in the tick's snapshot
}

TEST_F(RoomClientTest, ACarStateThatBreaksOffIsDroppedWholeAndTheWholeOnesArrive) {
  auto a = Client("Ana", nullptr, false);
  auto b = Client("Bo", nullptr, false);
  Enter(*a);
  Enter(*b);
  brokenSender = true;
  auto* sender = a->Instantiate("Net/Car", Vec3(0), Quat(1, 0, 0, 0))->GetComponent<BrokenCarSender>();
  brokenSender = false;
  sender->car.gas = 0.25f;
  sender->car.gear = 2;
  sender->car.position = Vec3(3, 0, 4);
  CarProbe* copy = nullptr;
  for (int i = 0; i < 40 && !(copy && copy->received >= 2); ++i) {
    Pump(1);
    auto copies = engine.FindObjectsOfType<CarProbe>();
    copy = copies.empty() ? nullptr : copies[0];
    if (copy) {
      // Never half a car: the broken states leave the copy as the last whole one.
      EXPECT_NE(copy->car.gas, 0.9f);
      EXPECT_NE(copy->car.gear, 5);
    }
  }
  ASSERT_TRUE(copy);
  EXPECT_GE(sender->sent, 4);
  EXPECT_GE(copy->received, 2);
  EXPECT_LE(copy->received, sender->sent / 2);
  EXPECT_EQ(copy->car.gas, 0.25f);
  EXPECT_EQ(copy->car.gear, 2);
  EXPECT_EQ(copy->car.position, Vec3(3, 0, 4));
}

TEST_F(RoomClientTest, APlayerWhoLeavesIsReportedWhileTheirCarIsStillThere) {
  Recorder rb;
  auto a = Client("Ana");
  auto b = Client("Bo", &rb);
  Enter(*a);
  Enter(*b);
  a->Instantiate("Net/Probe", Vec3(0), Quat(1, 0, 0, 0));
  Pump();
  ASSERT_EQ(ObjectsOf(*b), 1u);
  size_t copiesWhenTold = 0;
  // Counts at the moment of the callback, because by the end of the pump the copy is gone: 1 when
  // told, 0 afterwards. A listener can thus still look at the leaver's car.
  rb.onLeft = [&](const NetPlayer&) { copiesWhenTold = ObjectsOf(*b); };
  a.reset();  // the game closes
  Pump();
  EXPECT_EQ(rb.events.back(), "player left Ana");
  EXPECT_EQ(copiesWhenTold, 1u);
  EXPECT_EQ(ObjectsOf(*b), 0u);
  EXPECT_EQ(b->playerCount(), 1);
}

TEST_F(RoomClientTest, LoadingAnotherSceneLeavesTheRoom) {
  engine.scenes().Register("Other", [](Engine&) {});
  auto a = Client("Ana");
  Enter(*a);
  ASSERT_EQ(server.PlayersIn("v1", "1234"), 1);
  engine.scenes().LoadScene("Other");
  Pump();
  // Only the room is left, not the connection. Ana was alone in it, so the server closes the room
  // as well.
  EXPECT_TRUE(a->insideLobby());
  EXPECT_EQ(server.roomCount(), 0u);
}

TEST_F(RoomClientTest, LobbyOperationsOutsideTheLobbyAreRefused) {
  auto a = Client("Ana");
  EXPECT_FALSE(a->JoinRandomRoom(kLevel1, 10));
  EXPECT_FALSE(a->Instantiate("Net/Probe", Vec3(0), Quat(1, 0, 0, 0)));
  a->ConnectUsingSettings("v1");
  EXPECT_FALSE(a->ConnectUsingSettings("v1"));
  Pump();
  EXPECT_TRUE(a->insideLobby());
  a->Disconnect();
  // Disconnecting takes effect at once, without a pump, and the same client object can then
  // connect again.
  EXPECT_EQ(a->clientState(), ClientState::Disconnected);
  EXPECT_TRUE(a->ConnectUsingSettings("v1"));
  Pump();
  EXPECT_TRUE(a->insideLobby());
}

}  // namespace
}  // namespace pl
