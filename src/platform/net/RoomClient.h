#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/EngineSystem.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/net/ClientState.h"
#include "platform/net/NetMessage.h"
#include "platform/net/NetPlayer.h"
#include "platform/net/RoomOptions.h"
#include "platform/net/RoomSettings.h"
#include "platform/net/SnapshotReceiver.h"
#include "platform/net/StatePacer.h"
#include "platform/net/Transport.h"

namespace pl {

class Component;
class Engine;
class GameObject;
class NetStream;
class NetworkView;
struct NetMessageInfo;
class RoomListener;

// The game's client of the room service: connects with a game version (only clients of the
// same version meet), joins the lobby, joins a random matching room or creates one, keeps the
// room's players, makes and destroys networked objects, sends the state of owned objects at
// the serialisation rate and applies the states of the others. It runs in the frame's
// platform events; every callback arrives there, on the main thread.
class RoomClient : public EngineSystem {
 public:
  // A client on `transport`, in the engine's frame loop until it is destroyed.
  RoomClient(Engine& engine, std::unique_ptr<ClientTransport> transport, RoomSettings settings = {});
  ~RoomClient() override;
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // The engine's room client: the installed one, else an ENet client for
  // RoomSettings::FromEnvironment() that the engine keeps for its life.
  static RoomClient& Of(Engine& engine);
  // Points the engine's room client at `settings` (making it when there is none yet).
  static RoomClient& Install(Engine& engine, const RoomSettings& settings);

  // Starts connecting; false (and a log line) unless disconnected. The lobby is joined on its
  // own once the server has answered.
  bool ConnectUsingSettings(const std::string& gameVersion);
  void Disconnect();
  ConnectionState connectionState() const;
  bool isConnected() const { return connectionState() == ConnectionState::Connected; }
  ClientState clientState() const { return state_; }
  bool insideLobby() const { return state_ == ClientState::JoinedLobby; }
  bool inRoom() const { return state_ == ClientState::Joined; }

  // Lobby operations; false (and a log line) when not in the lobby.
  bool JoinRandomRoom(const RoomProperties& expected, int maxPlayers);
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  // Joins the room with a server-given id (the one left on a lost link), presenting the rejoin
  // token the server gave with it; a full or gone room is reported with OnJoinRoomFailed.
  bool JoinRoom(const std::string& roomId);
  // Joins the room a friend's code names (its label, unique across the lobby), on whichever
  // server holds it; a code that names no room, or a full room, is reported with
  // OnJoinRoomFailed.
  bool JoinRoomByCode(const std::string& code);
  void LeaveRoom();
  // The room's label: the name it was created with. Two rooms may share one.
  const std::string& roomName() const { return room_name_; }
  // The server-given id of the joined room; after a lost link, of the room last joined (a
  // room left on purpose is forgotten). Empty when the server gives no ids.
  const std::string& roomId() const { return room_id_; }
  // What the server said when it closed the link (a hosting game that quit); empty when the
  // link ended otherwise. Cleared by the next connect.
  const std::string& closingMessage() const { return closing_message_; }
  // The address of the server this client is on; after a redirect, the room's server.
  std::string serverAddress() const { return transport_ ? transport_->address() : std::string(); }
  const RoomOptions& roomOptions() const { return room_options_; }

  // The display name the other players see; sent at once when connected.
  void SetNickName(const std::string& name);
  const std::string& nickName() const { return nick_name_; }
  NetPlayer localPlayer() const;
  // Everyone in the joined room by actor number, this client included; empty outside a room.
  std::vector<NetPlayer> playerList() const;
  int playerCount() const { return static_cast<int>(players_.size()); }
  std::optional<NetPlayer> FindPlayer(int actorNumber) const;
  int roundTripTime() const;

  // Makes the prefab registered under `prefabPath` here and in every other copy of the room,
  // owned by this client. Null (and a log line) outside a room or for an unknown prefab.
  GameObject* Instantiate(const std::string& prefabPath, Vec3 position, Quat rotation, int group = 0);
  // Destroys an owned networked object here and in every copy; others' objects are refused.
  bool Destroy(GameObject* networked);
  NetworkView* FindView(int viewId) const;

  void AddListener(RoomListener* listener);
  void RemoveListener(RoomListener* listener);

  // Swaps the link to the server; disconnects first.
  void SetTransport(std::unique_ptr<ClientTransport> transport);
  // Makes the link to another server when one sends this client on to a room there; ENet by
  // default.
  std::function<std::unique_ptr<ClientTransport>(const std::string& host, uint16_t port)> transportFactory;
  const RoomSettings& settings() const { return settings_; }
  void SetSerializationRate(int perSecond);
  // True once the server has agreed to send car states as per-tick snapshots.
  bool usesSnapshots() const { return snapshots_; }

  // Receives and handles what arrived, then sends owned objects' state when it is due.
  // The frame loop calls it; tests without frames may call it themselves.
  void Service();
  void PlatformEvents(Engine&) override { Service(); }
  void Destroying(Object* object) override;

 private:
  RoomClient(Engine& engine, std::unique_ptr<ClientTransport> transport, RoomSettings settings, bool joinFrameLoop);
  struct Listener {
    RoomListener* listener;
    Ref<Component> component;
    bool isComponent;
  };
  template <typename F>
  void Notify(F&& call);
  void Send(const NetMessage& message, Delivery delivery = Delivery::Reliable);
  void Handle(const NetMessage& message);
  void Handle(const msg::Welcome&);
  void Handle(const msg::LobbyJoined&);
  void Handle(const msg::JoinFailed& m);
  void Handle(const msg::RoomJoined& m);
  void Handle(const msg::RoomLeft&);
  void Handle(const msg::PlayerJoined& m);
  void Handle(const msg::PlayerLeft& m);
  void Handle(const msg::SetName& m);
  void Handle(const msg::Instantiate& m);
  void Handle(const msg::Destroy& m);
  void Handle(const msg::State& m);
  void Handle(const msg::Redirect& m);
  void Handle(const msg::RoomIdentity& m);
  void Handle(const msg::ServerClosing& m);
  void Handle(const msg::ServerFeatures& m);
  void Handle(const msg::Snapshots& m);
  void Handle(const msg::RejoinToken& m);
  void Handle(const msg::TickRate& m);
  bool Reconnect(const std::string& host, uint16_t port);
  void RedirectFailed();
  template <typename M>
  void Handle(const M& m);
  void Lost(const std::string& cause);
  // Leaves the lobby for a room request; false, with the log line naming `what`, unless the client
  // is in the lobby and the request `valid`.
  bool BeginRoomRequest(const char* what, bool valid, bool creating, bool byId);
  void ClearRoom();
  GameObject* MakeCopy(const std::string& prefabPath, Vec3 position, Quat rotation, int viewId, int owner);
  void DestroyLocal(int viewId);
  int NextViewId();
  void SendStates();
  void SendCar(int viewId, const CarSnapshot& car, double now);
  void SendAcknowledgement();
  void Deliver(NetworkView& view, NetStream& stream, const NetMessageInfo& info);
  void SceneLoaded();

  Engine& engine_;
  std::unique_ptr<ClientTransport> transport_;
  RoomSettings settings_;
  ClientState state_ = ClientState::PeerCreated;
  std::string game_version_;
  std::string nick_name_;
  bool creating_room_ = false;
  // Work left for when the lobby of the next server is joined: a redirect's seat to take, or
  // a failed redirect to report as a failed join-random.
  enum class AfterLobby { Nothing, TakeHeldSeat, ReportNoMatch };
  AfterLobby after_lobby_ = AfterLobby::Nothing;
  msg::JoinRoom held_seat_;
  bool hop_to_rejoin_ = false;  // the hop is a player coming back by id, not a held seat
  bool hop_to_one_room_ = false;  // the hop is a join of one room (by id or code), not at random
  bool joining_by_id_ = false;
  // On another server than the settings' own, sent there by a redirect. A link lost there is
  // tried again through the own server, which knows where the room is now.
  bool away_ = false;
  std::string room_id_;
  std::string rejoin_token_;  // the server's token for coming back to room_id_
  std::string closing_message_;
  std::string room_name_;
  RoomOptions room_options_;
  int actor_ = 0;
  std::map<int, NetPlayer> players_;
  std::map<int, Ref<NetworkView>> views_;
  int next_view_ = 0;
  double next_send_ = 0.0;
  bool snapshots_ = false;
  SnapshotReceiver snapshot_receiver_;
  StatePacer pacer_;  // meets the server's ticks with the car states, once it told its rate
  std::map<int, uint8_t> sequences_;  // per owned view, the running count of sent states
  double last_ack_ = 0.0;
  std::vector<Listener> listeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pl
