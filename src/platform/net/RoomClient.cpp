#include "platform/net/RoomClient.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/CarObserver.h"
#include "platform/net/CarSnapshot.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomListener.h"

namespace pl {
namespace {

// View ids are the owner's actor number times this plus a running number, so each player
// names its own objects without asking the server.
constexpr int kViewsPerActor = 1000;
// A client without a car of its own acknowledges snapshots this often; one that sends its car
// state acknowledges with it.
constexpr double kAcknowledgementPeriod = 0.1;

std::string Cut(const std::string& s, size_t limit) { return s.substr(0, std::min(s.size(), limit)); }

// 64 bits from the system's random source; never 0 (that means none).
uint64_t DatagramKey() {
  std::random_device random;
  uint64_t key = 0;
  while (key == 0) key = static_cast<uint64_t>(random()) << 32 | random();
  return key;
}

}  // namespace

// Falls back to the bare actor number when the client is gone or the player is no longer in its
// list.
NetPlayer NetworkView::owner() const {
  if (client_)
    if (auto p = client_->FindPlayer(owner_)) return *p;
  return NetPlayer{owner_, {}, false};
}

RoomClient::RoomClient(Engine& engine, std::unique_ptr<ClientTransport> transport, RoomSettings settings)
    : RoomClient(engine, std::move(transport), std::move(settings), true) {}

// Install passes false for joinFrameLoop because it hands the client to the engine with
// AdoptSystem instead.
RoomClient::RoomClient(Engine& engine, std::unique_ptr<ClientTransport> transport, RoomSettings settings,
                       bool joinFrameLoop)
    : transportFactory([](const std::string& host, uint16_t port) -> std::unique_ptr<ClientTransport> {
        return std::make_unique<EnetClientTransport>(host, port);
      }),
      engine_(engine),
      transport_(std::move(transport)),
      settings_(std::move(settings)) {
  // Goes through the setter so that a rate from the settings is clamped too.
  SetSerializationRate(settings_.serializationRate);
  if (joinFrameLoop) engine_.AddSystem(this);
  // The callback stays in the scene list after this client is destroyed; the expired weak pointer
  // then keeps it from touching a dead `this`.
  std::weak_ptr<bool> alive = alive_;
  engine_.scenes().sceneLoaded.push_back([alive, this](const std::string&) {
    if (alive.lock()) SceneLoaded();
  });
}

RoomClient::~RoomClient() {
  if (transport_) transport_->Disconnect();
  // Networked objects can outlive the client, so their back pointers are cleared; owner() and
  // client() rely on that null.
  for (auto& [id, ref] : views_)
    if (NetworkView* v = ref.get()) v->client_ = nullptr;
  engine_.RemoveSystem(this);
  // Another client may have become the service meanwhile, and it must keep its place.
  if (engine_.Service<RoomClient>() == this) engine_.SetService<RoomClient>(nullptr);
}

RoomClient& RoomClient::Of(Engine& engine) {
  if (auto* c = engine.Service<RoomClient>()) return *c;
  return Install(engine, RoomSettings::FromEnvironment());
}

RoomClient& RoomClient::Install(Engine& engine, const RoomSettings& settings) {
  auto transport = std::make_unique<EnetClientTransport>(settings.host, settings.port);
  // An installed client is kept and only given new settings and a new transport, so references
  // from Of() stay valid and its listeners stay registered.
  if (auto* c = engine.Service<RoomClient>()) {
    c->settings_ = settings;
    c->SetSerializationRate(settings.serializationRate);
    c->SetTransport(std::move(transport));
    return *c;
  }
  std::unique_ptr<RoomClient> client(new RoomClient(engine, std::move(transport), settings, false));
  auto* raw = client.get();
  engine.AdoptSystem(std::move(client));
  engine.SetService<RoomClient>(raw);
  return *raw;
}

void RoomClient::SetTransport(std::unique_ptr<ClientTransport> transport) {
  Disconnect();
  transport_ = std::move(transport);
  away_ = false;
}

// At least 1, because SendStates divides by this rate: 0 becomes 1 and 100 becomes 60.
void RoomClient::SetSerializationRate(int perSecond) { settings_.serializationRate = std::clamp(perSecond, 1, 60); }

ConnectionState RoomClient::connectionState() const {
  switch (state_) {
    case ClientState::PeerCreated:
    case ClientState::Disconnected: return ConnectionState::Disconnected;
    case ClientState::ConnectingToServer: return ConnectionState::Connecting;
    case ClientState::Disconnecting: return ConnectionState::Disconnecting;
    default: return ConnectionState::Connected;
  }
}

bool RoomClient::ConnectUsingSettings(const std::string& gameVersion) {
  if (connectionState() != ConnectionState::Disconnected) {
    Log::Warning("Room service: connect refused, the client is already " + std::string(ClientStateName(state_)));
    return false;
  }
  game_version_ = Cut(gameVersion, NetLimits::kMaxVersionLength);
  if (away_) {
    // The room's server may be gone; the own one answers for the lobby and sends the player on.
    transport_ = transportFactory(settings_.host, settings_.port);
    away_ = false;
  }
  if (!transport_ || !transport_->Connect()) {
    std::string where = transport_ ? transport_->address() : "nowhere";
    Log::Error("Room service: can't start connecting to " + where);
    state_ = ClientState::Disconnected;
    return false;
  }
  state_ = ClientState::ConnectingToServer;
  after_lobby_ = AfterLobby::Nothing;
  closing_message_.clear();
  return true;
}

// Changes servers without calling Lost, so listeners hear of no disconnection. On false state_ is
// left as it was, and the caller has to choose what follows.
bool RoomClient::Reconnect(const std::string& host, uint16_t port) {
  if (transport_) transport_->Disconnect();
  ClearRoom();
  transport_ = transportFactory(host, port);
  if (!transport_ || !transport_->Connect()) return false;
  state_ = ClientState::ConnectingToServer;
  return true;
}

void RoomClient::RedirectFailed() {
  // The room's server did not answer: back to this game's own server, which then reports the
  // join-random as failed so that the game creates a room there.
  Log::Warning("Room service: the room's server does not answer; back to " + settings_.address());
  after_lobby_ = AfterLobby::ReportNoMatch;
  away_ = false;
  if (!Reconnect(settings_.host, settings_.port)) Lost("can't reach " + settings_.address());
}

void RoomClient::Disconnect() {
  if (connectionState() == ConnectionState::Disconnected) return;
  if (transport_) transport_->Disconnect();
  Lost("disconnected by the client");
}

// The common end of a connection. room_id_ is not cleared here, so it survives a lost connection,
// whereas LeaveRoom and a closing server clear it.
void RoomClient::Lost(const std::string& cause) {
  ClearRoom();
  snapshots_ = false;
  // Set before the listeners are told, so that OnDisconnected may already start a new connection.
  state_ = ClientState::Disconnected;
  Notify([&](RoomListener& l) { l.OnDisconnected(cause); });
}

bool RoomClient::BeginRoomRequest(const char* what, bool valid, bool creating, bool byId) {
  if (!insideLobby() || !valid) {
    Log::Warning(std::string("Room service: ") + what + " refused, the client is " + ClientStateName(state_));
    return false;
  }
  creating_room_ = creating;
  joining_by_id_ = byId;
  state_ = ClientState::Joining;
  return true;
}

bool RoomClient::JoinRandomRoom(const RoomProperties& expected, int maxPlayers) {
  if (!BeginRoomRequest("join random", true, false, false)) return false;
  Send(msg::JoinRandom{expected, maxPlayers});
  return true;
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  if (!BeginRoomRequest("create room", true, true, false)) return false;
  Send(msg::CreateRoom{name, options});
  return true;
}

bool RoomClient::JoinRoom(const std::string& roomId) {
  if (!BeginRoomRequest("join room", !roomId.empty(), false, true)) return false;
  Send(msg::JoinRoom{Cut(roomId, NetLimits::kMaxRoomIdLength), roomId == room_id_ ? rejoin_token_ : std::string()});
  return true;
}

bool RoomClient::JoinRoomByCode(const std::string& code) {
  if (!BeginRoomRequest("join by code", !code.empty(), false, true)) return false;
  Send(msg::JoinCode{Cut(code, NetLimits::kMaxRoomNameLength)});
  return true;
}

void RoomClient::LeaveRoom() {
  if (!inRoom()) return;
  room_id_.clear();
  rejoin_token_.clear();
  Send(msg::LeaveRoom{});
  state_ = ClientState::Leaving;
  ClearRoom();
}

void RoomClient::SetNickName(const std::string& name) {
  nick_name_ = Cut(name, NetLimits::kMaxNameLength);
  if (inRoom()) players_[actor_].nickName = nick_name_;
  if (isConnected() && state_ != ClientState::ConnectingToServer) Send(msg::SetName{actor_, nick_name_});
}

NetPlayer RoomClient::localPlayer() const { return NetPlayer{actor_, nick_name_, true}; }

std::vector<NetPlayer> RoomClient::playerList() const {
  std::vector<NetPlayer> out;
  for (const auto& [actor, p] : players_) out.push_back(p);
  return out;
}

std::optional<NetPlayer> RoomClient::FindPlayer(int actorNumber) const {
  auto it = players_.find(actorNumber);
  if (it == players_.end()) return std::nullopt;
  return it->second;
}

int RoomClient::roundTripTime() const { return transport_ && isConnected() ? transport_->roundTripTime() : 0; }

// Finds a free id in this actor's range, or returns 0 when all 999 are in use. Actor 3 with
// next_view_ at 4 gets 3005; after 999 the running number wraps to 1, and ids still in views_ are
// skipped. The running number is never 0.
int RoomClient::NextViewId() {
  for (int tries = 1; tries < kViewsPerActor; ++tries) {
    next_view_ = next_view_ % (kViewsPerActor - 1) + 1;
    int id = actor_ * kViewsPerActor + next_view_;
    if (!views_.count(id)) return id;
  }
  return 0;
}

// Makes the local object for both own and remote instantiations; owner against actor_ decides
// isMine(). Null when the engine makes no object, and then no view is registered.
GameObject* RoomClient::MakeCopy(const std::string& prefabPath, Vec3 position, Quat rotation, int viewId, int owner) {
  // The batch holds every Awake until the view is set, so the object's behaviours see it.
  engine_.BeginBatch();
  GameObject* go = engine_.Instantiate(prefabPath, position, rotation);
  if (go) {
    // The object is named after the last part of the path: "Cars/Red" gives "Red(Clone)".
    auto slash = prefabPath.rfind('/');
    go->name = (slash == std::string::npos ? prefabPath : prefabPath.substr(slash + 1)) + "(Clone)";
    NetworkView* view = go->GetComponent<NetworkView>();
    if (!view) view = go->AddComponent<NetworkView>();
    view->client_ = this;
    view->view_id_ = viewId;
    view->owner_ = owner;
    view->mine_ = owner == actor_;
    view->prefab_ = prefabPath;
    views_[viewId] = view;
  }
  // Must be reached even when no object was made, since the batch was opened before the attempt.
  engine_.EndBatch();
  return go;
}

GameObject* RoomClient::Instantiate(const std::string& prefabPath, Vec3 position, Quat rotation, int group) {
  if (!inRoom()) {
    Log::Error("Room service: can't instantiate '" + prefabPath + "' outside a room");
    return nullptr;
  }
  // Checked before an id is chosen, so a refused path uses none up.
  if (!engine_.HasPrefab(prefabPath) || prefabPath.size() > NetLimits::kMaxPrefabPathLength) {
    Log::Error("Room service: can't instantiate '" + prefabPath + "': no such networked prefab");
    return nullptr;
  }
  int viewId = NextViewId();
  if (viewId == 0) {
    Log::Error("Room service: can't instantiate '" + prefabPath + "': every view id of this player is taken");
    return nullptr;
  }
  // The local copy comes first, so the others are told only about an object that really exists
  // here. The group must fit one byte: 300 is sent as 255.
  GameObject* go = MakeCopy(prefabPath, position, rotation, viewId, actor_);
  if (go)
    Send(msg::Instantiate{actor_, viewId, prefabPath, position, rotation, static_cast<uint8_t>(std::clamp(group, 0, 255))});
  return go;
}

bool RoomClient::Destroy(GameObject* networked) {
  NetworkView* view = networked ? networked->GetComponent<NetworkView>() : nullptr;
  if (!view || view->client_ != this) {
    Log::Error("Room service: can't destroy '" + (networked ? networked->name : std::string("null")) +
               "': it is not a networked object of this client");
    return false;
  }
  // Compares the objects and not just the ids, because in a later room the same id can belong to
  // another object.
  if (FindView(view->view_id_) != view) {
    // Left over from a room this client has lost or left: the server took it away already.
    view->destroy_sent_ = true;
    engine_.Destroy(networked);
    return true;
  }
  if (!inRoom()) {
    Log::Error("Room service: can't destroy view " + std::to_string(view->view_id_) + ": the client is " +
               ClientStateName(state_) + ", not in a room");
    return false;
  }
  if (view->owner_ != actor_) {
    Log::Error("Room service: can't destroy view " + std::to_string(view->view_id_) + ": it belongs to player " +
               std::to_string(view->owner_));
    return false;
  }
  Send(msg::Destroy{actor_, view->view_id_});
  // The flag and the erased entry both keep Destroying from announcing the same object a second
  // time.
  view->destroy_sent_ = true;
  views_.erase(view->view_id_);
  engine_.Destroy(networked);
  return true;
}

NetworkView* RoomClient::FindView(int viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

// Removes a copy without telling the server. It erases from views_, so callers that loop over the
// map collect the ids first.
void RoomClient::DestroyLocal(int viewId) {
  auto it = views_.find(viewId);
  if (it == views_.end()) return;
  if (NetworkView* v = it->second.get()) {
    v->destroy_sent_ = true;  // the others know already
    engine_.Destroy(v->gameObject());
  }
  views_.erase(it);
  snapshot_receiver_.Forget(viewId);  // a later car with this id starts from whole entries
}

// Leaving a room takes the other players' copies away; this client's own objects stay.
void RoomClient::ClearRoom() {
  std::vector<int> others;
  for (auto& [id, ref] : views_)
    if (NetworkView* v = ref.get(); !v || v->owner_ != actor_) others.push_back(id);
  for (int id : others) DestroyLocal(id);
  for (auto& [id, ref] : views_)
    if (NetworkView* v = ref.get()) v->destroy_sent_ = true;
  views_.clear();
  sequences_.clear();
  snapshot_receiver_.Clear();
  pacer_.Clear();
  players_.clear();
  room_name_.clear();
  room_options_ = {};
  actor_ = 0;
}

void RoomClient::SceneLoaded() {
  if (settings_.leaveRoomOnSceneLoad && inRoom()) LeaveRoom();
}

// Covers own objects that are destroyed without a call to Destroy(GameObject*): the room is still
// told. A view that is no longer the one registered under its id is ignored.
void RoomClient::Destroying(Object* object) {
  auto* view = dynamic_cast<NetworkView*>(object);
  if (!view || view->client_ != this) return;
  auto it = views_.find(view->view_id_);
  if (it == views_.end() || it->second.get() != view) return;
  if (view->owner_ == actor_ && inRoom() && !view->destroy_sent_) Send(msg::Destroy{actor_, view->view_id_});
  views_.erase(it);
}

void RoomClient::AddListener(RoomListener* listener) {
  if (!listener) return;
  for (const auto& l : listeners_)
    if (l.listener == listener) return;
  // A listener that is a component is also held by a Ref, which shows when it has been destroyed.
  // Other listeners have no such sign and must call RemoveListener before they die.
  auto* component = dynamic_cast<Component*>(listener);
  listeners_.push_back({listener, Ref<Component>(component), component != nullptr});
}

void RoomClient::RemoveListener(RoomListener* listener) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.listener == listener; });
}

template <typename F>
void RoomClient::Notify(F&& call) {
  std::erase_if(listeners_, [](const Listener& l) { return l.isComponent && !l.component; });
  // Iterates over a copy because callbacks may add or remove listeners; one added during the call
  // does not hear this event.
  auto snapshot = listeners_;
  for (const auto& l : snapshot) {
    // A callback may remove or destroy a listener further down the list.
    bool still = std::any_of(listeners_.begin(), listeners_.end(),
                             [&](const Listener& x) { return x.listener == l.listener; });
    if (!still || (l.isComponent && !l.component)) continue;
    call(*l.listener);
  }
}

// Without a transport the message is silently dropped.
void RoomClient::Send(const NetMessage& message, Delivery delivery) {
  if (transport_) transport_->Send(EncodeMessage(message), delivery);
}

void RoomClient::Service() {
  if (!transport_) return;
  TransportEvent event;
  while (transport_ && transport_->Poll(event)) {
    switch (event.kind) {
      case TransportEvent::Kind::Connected: {
        snapshots_ = false;
        pacer_.SetTickRate(0);
        Send(msg::Hello{kRoomProtocolVersion, game_version_, nick_name_});
        // Snapshots may come as datagrams outside the link, under a key of this connection's.
        uint64_t key = settings_.snapshots ? DatagramKey() : 0;
        bool datagrams = key != 0 && transport_->AcceptDatagrams(key);
        Send(msg::ClientFeatures{msg::ClientFeatures::kRedirects | msg::ClientFeatures::kRoomIds |
                                 msg::ClientFeatures::kServerClosing | msg::ClientFeatures::kRejoinTokens |
                                 (settings_.snapshots ? msg::ClientFeatures::kSnapshots | msg::ClientFeatures::kPacedStates : 0u) |
                                 (datagrams ? msg::ClientFeatures::kDatagrams : 0u)});
        if (datagrams) Send(msg::DatagramKey{key});
        break;
      }
      case TransportEvent::Kind::Disconnected:
        if (state_ == ClientState::ConnectingToServer && after_lobby_ == AfterLobby::TakeHeldSeat) {
          RedirectFailed();
        } else if (state_ == ClientState::ConnectingToServer) {
          Log::Warning("Room service: no room server answers at " + transport_->address());
          Lost("no server");
        } else if (connectionState() != ConnectionState::Disconnected) {
          Log::Warning("Room service: the connection to " + transport_->address() + " is lost");
          Lost("connection lost");
        }
        break;
      case TransportEvent::Kind::Received: {
        std::string why;
        auto message = DecodeMessage(event.data, &why);
        if (!message) {
          Log::Warning("Room service: a packet from the server is refused (" + why + ")");
          break;
        }
        Handle(*message);
        break;
      }
    }
  }
  SendStates();
  SendAcknowledgement();
  if (transport_) transport_->Flush();
}

void RoomClient::Handle(const NetMessage& message) {
  std::visit([this](const auto& m) { Handle(m); }, message);
}

// Catches the message types without an overload of their own, so a new server message has no
// effect until it gets one.
template <typename M>
void RoomClient::Handle(const M&) {
  // Messages only a client sends; a server that sends them is ignored.
}

void RoomClient::Handle(const msg::Welcome&) {
  if (state_ != ClientState::ConnectingToServer) return;
  state_ = ClientState::ConnectedToServer;
  // A hop to another server is part of the join: the game hears of no new connection.
  if (after_lobby_ == AfterLobby::Nothing) Notify([](RoomListener& l) { l.OnConnectedToServer(); });
  // A listener may have disconnected in the callback; joining the lobby would then be wrong.
  if (state_ != ClientState::ConnectedToServer) return;
  state_ = ClientState::JoiningLobby;
  Send(msg::JoinLobby{});
}

void RoomClient::Handle(const msg::LobbyJoined&) {
  if (state_ != ClientState::JoiningLobby) return;
  state_ = ClientState::JoinedLobby;
  AfterLobby next = after_lobby_;
  after_lobby_ = AfterLobby::Nothing;
  if (next == AfterLobby::TakeHeldSeat) {
    creating_room_ = false;
    joining_by_id_ = hop_to_one_room_;
    state_ = ClientState::Joining;
    Send(held_seat_);
  } else if (next == AfterLobby::ReportNoMatch && hop_to_one_room_) {
    hop_to_one_room_ = false;
    Notify([](RoomListener& l) {
      l.OnJoinRoomFailed(static_cast<int>(JoinError::RoomGone), "The room's server did not answer");
    });
  } else if (next == AfterLobby::ReportNoMatch) {
    Notify([](RoomListener& l) {
      l.OnJoinRandomFailed(static_cast<int>(JoinError::NoMatchFound), "The room's server did not answer");
    });
  } else {
    Notify([](RoomListener& l) { l.OnJoinedLobby(); });
  }
}

void RoomClient::Handle(const msg::Redirect& m) {
  if (state_ != ClientState::Joining || creating_room_) return;
  auto where = RoomSettings::Parse(m.address);
  // No token: the room of a player coming back is elsewhere; its rejoin token is shown there.
  bool rejoin = m.token.empty() && joining_by_id_ && !rejoin_token_.empty() && m.roomId == room_id_;
  if (!where || (m.token.empty() && !rejoin) || m.roomId.empty()) {
    Log::Warning("Room service: a redirect to '" + m.address + "' is refused");
    state_ = ClientState::JoinedLobby;
    if (joining_by_id_)
      Notify([](RoomListener& l) { l.OnJoinRoomFailed(static_cast<int>(JoinError::RoomGone), "The room is gone"); });
    else
      Notify([](RoomListener& l) { l.OnJoinRandomFailed(static_cast<int>(JoinError::NoMatchFound), "No match found"); });
    return;
  }
  Log::Info("Room service: the room is on " + m.address + ", moving there");
  held_seat_ = msg::JoinRoom{m.roomId, rejoin ? rejoin_token_ : m.token};
  hop_to_rejoin_ = rejoin;
  hop_to_one_room_ = joining_by_id_;
  after_lobby_ = AfterLobby::TakeHeldSeat;
  away_ = true;
  if (!Reconnect(where->host, where->port)) RedirectFailed();
}

void RoomClient::Handle(const msg::RoomIdentity& m) {
  // Accepted only inside a room, so it has to follow RoomJoined, which clears the id.
  if (inRoom()) room_id_ = m.roomId;
}

void RoomClient::Handle(const msg::RejoinToken& m) {
  if (inRoom() && m.roomId == room_id_) rejoin_token_ = m.token;
}

void RoomClient::Handle(const msg::ServerClosing& m) {
  if (connectionState() == ConnectionState::Disconnected) return;
  Log::Warning("Room service: the server closes: " + m.message);
  if (transport_) transport_->Disconnect();
  closing_message_ = m.message.empty() ? std::string("The server has closed") : m.message;
  room_id_.clear();  // the room is gone with its server
  rejoin_token_.clear();
  Lost(closing_message_);
}

void RoomClient::Handle(const msg::JoinFailed& m) {
  if (state_ != ClientState::Joining) return;
  state_ = ClientState::JoinedLobby;
  if ((m.op == msg::JoinFailed::Op::JoinRoom || m.op == msg::JoinFailed::Op::JoinCode) && joining_by_id_)
    Notify([&](RoomListener& l) { l.OnJoinRoomFailed(m.code, m.message); });
  else if (m.op == msg::JoinFailed::Op::JoinRoom)  // a redirect's seat is gone: as if nothing matched
    Notify([&](RoomListener& l) { l.OnJoinRandomFailed(static_cast<int>(JoinError::NoMatchFound), m.message); });
  else if (m.op == msg::JoinFailed::Op::CreateRoom)
    Notify([&](RoomListener& l) { l.OnCreateRoomFailed(m.code, m.message); });
  else
    Notify([&](RoomListener& l) { l.OnJoinRandomFailed(m.code, m.message); });
}

void RoomClient::Handle(const msg::RoomJoined& m) {
  if (state_ != ClientState::Joining || m.actor <= 0) return;
  state_ = ClientState::Joined;
  joining_by_id_ = false;
  hop_to_rejoin_ = false;
  hop_to_one_room_ = false;
  room_id_.clear();
  rejoin_token_.clear();
  room_name_ = m.name;
  room_options_ = m.options;
  actor_ = m.actor;
  players_.clear();
  for (const NetPlayer& p : m.players) players_[p.actorNumber] = NetPlayer{p.actorNumber, p.nickName, p.actorNumber == actor_};
  players_[actor_] = localPlayer();
  next_send_ = engine_.time().realtimeSinceStartup();
  if (creating_room_) Notify([](RoomListener& l) { l.OnCreatedRoom(); });
  Notify([](RoomListener& l) { l.OnJoinedRoom(); });
}

void RoomClient::Handle(const msg::RoomLeft&) {
  if (state_ != ClientState::Leaving) return;
  state_ = ClientState::JoinedLobby;
  Notify([](RoomListener& l) { l.OnLeftRoom(); });
}

void RoomClient::Handle(const msg::PlayerJoined& m) {
  // The local player was already entered by RoomJoined.
  if (!inRoom() || m.actor == actor_) return;
  NetPlayer p{m.actor, m.nickName, false};
  players_[m.actor] = p;
  Notify([&](RoomListener& l) { l.OnPlayerEnteredRoom(p); });
}

void RoomClient::Handle(const msg::PlayerLeft& m) {
  if (!inRoom() || m.actor == actor_) return;
  auto it = players_.find(m.actor);
  if (it == players_.end()) return;
  NetPlayer p = it->second;
  // The listeners are told first, while the player and their objects can still be looked up. A
  // callback that leaves the room empties both maps, and the steps below then find nothing to do;
  // hence the copy of the player and the erase by key.
  Notify([&](RoomListener& l) { l.OnPlayerLeftRoom(p); });
  players_.erase(m.actor);
  std::vector<int> theirs;
  for (auto& [id, ref] : views_)
    if (NetworkView* v = ref.get(); v && v->owner_ == m.actor) theirs.push_back(id);
  for (int id : theirs) DestroyLocal(id);
}

void RoomClient::Handle(const msg::SetName& m) {
  if (!inRoom() || m.actor == actor_) return;
  auto it = players_.find(m.actor);
  if (it != players_.end()) it->second.nickName = m.nickName;
}

void RoomClient::Handle(const msg::Instantiate& m) {
  // Ignores echoes of own objects, unknown players and view ids already in use, so a repeated
  // message makes no second copy.
  if (!inRoom() || m.actor == actor_ || !players_.count(m.actor) || views_.count(m.viewId)) return;
  if (!engine_.HasPrefab(m.prefab)) {
    Log::Error("Room service: player " + std::to_string(m.actor) + " made '" + m.prefab +
               "', which this game does not have");
    return;
  }
  MakeCopy(m.prefab, m.position, m.rotation, m.viewId, m.actor);
}

void RoomClient::Handle(const msg::Destroy& m) {
  if (!inRoom()) return;
  NetworkView* v = FindView(m.viewId);
  // Only the owner's message removes an object, and never one of this client's own.
  if (v && v->owner_ == m.actor && m.actor != actor_) DestroyLocal(m.viewId);
}

void RoomClient::Handle(const msg::State& m) {
  if (!inRoom()) return;
  NetworkView* v = FindView(m.viewId);
  if (!v || v->owner_ != m.actor || m.actor == actor_ || !v->alive()) return;
  NetMessageInfo info{m.actor, engine_.time().realtimeSinceStartup()};
  if (HasCarObservers(*v->gameObject())) {
    // A car's plain stream from a game that does not pack: taken whole or not at all.
    if (auto car = CarSnapshot::FromStream(m.payload)) DeliverCarState(*v->gameObject(), *car, info);
    return;
  }
  NetStream stream(m.payload);
  Deliver(*v, stream, info);
}

// The observers of one object share the stream, each reading on from where the one before stopped,
// so their component order matters.
void RoomClient::Deliver(NetworkView& view, NetStream& stream, const NetMessageInfo& info) {
  for (const auto& c : view.gameObject()->components())
    if (auto* observer = dynamic_cast<NetObserver*>(c.get()); observer && c->alive()) observer->OnSerializeView(stream, info);
}

void RoomClient::Handle(const msg::ServerFeatures& m) {
  // Snapshots are used only when both the settings and the server's bits allow them.
  if (settings_.snapshots && isConnected()) snapshots_ = (m.bits & msg::ClientFeatures::kSnapshots) != 0;
}

void RoomClient::Handle(const msg::TickRate& m) {
  if (snapshots_) pacer_.SetTickRate(m.ticksPerSecond);
}

void RoomClient::Handle(const msg::Snapshots& m) {
  if (!inRoom() || !snapshots_) return;
  double now = engine_.time().realtimeSinceStartup();
  pacer_.Arrived(m.tick, now);
  auto cars = snapshot_receiver_.Receive(m, now);
  if (!cars) {
    Log::Warning("Room service: a snapshot from the server is refused (malformed entries)");
    return;
  }
  for (const SnapshotReceiver::Car& car : *cars) {
    NetworkView* v = FindView(car.entry.viewId);
    // The owner is the actor whose range the view id lies in; the server checked the sender.
    if (!v || v->owner_ != car.entry.viewId / kViewsPerActor || v->owner_ == actor_ || !v->alive()) continue;
    DeliverCarState(*v->gameObject(), car.entry.car.Unpack(), NetMessageInfo{v->owner_, now, true, car.sentTime});
  }
}

void RoomClient::SendAcknowledgement() {
  if (!snapshots_ || !inRoom() || !snapshot_receiver_.acknowledgementDue()) return;
  double now = engine_.time().realtimeSinceStartup();
  // With the last one at 5.00 s, the next goes out at 5.10 s or later.
  if (now - last_ack_ < kAcknowledgementPeriod) return;
  last_ack_ = now;
  auto [tick, mask] = snapshot_receiver_.TakeAcknowledgement();
  Send(msg::SnapshotAck{tick, mask}, Delivery::Unreliable);
}

void RoomClient::SendStates() {
  if (!inRoom() || players_.size() < 2) return;
  double now = engine_.time().realtimeSinceStartup();
  if (now < next_send_) return;
  double period = 1.0 / settings_.serializationRate;
  // Sent in the first frame on or after the aimed moment: aimed a frame and a little early.
  double lead = 0.004 + std::min(0.05, static_cast<double>(engine_.time().unscaledDeltaTime()));
  double roundTrip = transport_ ? transport_->roundTripTime() / 1000.0 : 0.0;
  next_send_ = pacer_.Next(next_send_, period, roundTrip, lead);
  // After a long pause, no burst to catch up.
  if (next_send_ <= now) next_send_ = pacer_.Next(now, period, roundTrip, lead);
  NetMessageInfo info{actor_, now};
  for (auto& [id, ref] : views_) {
    NetworkView* v = ref.get();
    if (!v || v->owner_ != actor_ || !v->gameObject()->activeInHierarchy()) continue;
    if (HasCarObservers(*v->gameObject())) {
      if (auto car = GatherCarState(*v->gameObject())) SendCar(id, *car, now);
      continue;
    }
    NetStream stream;
    for (const auto& c : v->gameObject()->components()) {
      auto* observer = dynamic_cast<NetObserver*>(c.get());
      auto* behaviour = dynamic_cast<Behaviour*>(c.get());
      if (observer && c->alive() && (!behaviour || behaviour->enabled())) observer->OnSerializeView(stream, info);
    }
    if (stream.count() == 0) continue;
    if (stream.bytes().size() > NetLimits::kMaxStatePayload) {
      Log::Error("Room service: the state of view " + std::to_string(id) + " is over " +
                 std::to_string(NetLimits::kMaxStatePayload) + " bytes and is not sent");
      continue;
    }
    Send(msg::State{actor_, id, stream.bytes()}, Delivery::Unreliable);
  }
}

void RoomClient::SendCar(int viewId, const CarSnapshot& car, double now) {
  // Without the server's per-tick snapshots, or with a value the packed form cannot hold, the
  // car goes as its plain stream.
  std::optional<PackedCar> packed = snapshots_ ? PackedCar::Pack(car) : std::nullopt;
  if (!packed) {
    Send(msg::State{actor_, viewId, car.ToStream()}, Delivery::Unreliable);
    return;
  }
  SnapshotEntry entry{viewId, ++sequences_[viewId], static_cast<uint16_t>(static_cast<int64_t>(std::floor(now * 1e4))),
                      *packed};
  msg::PackedState out;
  std::tie(out.ackTick, out.ackMask) = snapshot_receiver_.TakeAcknowledgement();
  last_ack_ = now;
  WriteSnapshotEntry(out.entry, entry);
  Send(out, Delivery::Unreliable);
}

}  // namespace pl
