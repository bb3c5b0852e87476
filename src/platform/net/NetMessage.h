#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/net/NetPlayer.h"
#include "platform/net/RoomOptions.h"

namespace pl {

// Bumped when the packet layout changes; a server refuses clients of another protocol.
inline constexpr uint8_t kRoomProtocolVersion = 1;

// Bounds of every field a packet can carry; the decoder refuses packets that pass them.
struct NetLimits {
  static constexpr size_t kMaxPacketBytes = 8192;
  static constexpr size_t kMaxNameLength = 32;  // bytes of a player's display name
  static constexpr size_t kMaxRoomNameLength = 32;
  static constexpr size_t kMaxVersionLength = 64;
  static constexpr size_t kMaxPrefabPathLength = 128;
  static constexpr size_t kMaxProperties = 16;
  static constexpr size_t kMaxPropertyKeyLength = 32;
  static constexpr size_t kMaxPropertyTextLength = 64;
  static constexpr size_t kMaxPlayersListed = 64;
  static constexpr size_t kMaxStatePayload = 1024;
  static constexpr size_t kMaxMessageTextLength = 128;
  static constexpr size_t kMaxAddressLength = 64;
  static constexpr size_t kMaxRoomIdLength = 32;
  static constexpr size_t kMaxTokenLength = 64;
  static constexpr size_t kMaxPackedEntry = 64;  // one car's packed state
  static constexpr size_t kMaxSnapshotBytes = 1200;  // the entries of one snapshot datagram
};

// The messages between room clients and the server. Messages that name a sender (`actor`)
// are sent by a client with its own actor number and relayed by the server unchanged, after
// it has checked that the number belongs to the peer the packet came from.
namespace msg {
struct Hello {
  uint8_t protocol = kRoomProtocolVersion;
  std::string gameVersion;
  std::string nickName;
};
struct Welcome {};
struct JoinLobby {};
struct LobbyJoined {};
struct JoinRandom {
  RoomProperties expected;
  int32_t maxPlayers = 0;  // 0: any size
};
struct CreateRoom {
  std::string name;
  RoomOptions options;
};
struct JoinFailed {
  enum class Op : uint8_t { JoinRandom = 0, CreateRoom = 1, JoinRoom = 2, JoinCode = 3 };
  Op op = Op::JoinRandom;
  int32_t code = 0;
  std::string message;
};
struct RoomJoined {
  std::string name;
  RoomOptions options;
  int32_t actor = 0;  // the joining client's own number
  std::vector<NetPlayer> players;  // everyone in the room, the joining client included
};
struct LeaveRoom {};
struct RoomLeft {};
struct PlayerJoined {
  int32_t actor = 0;
  std::string nickName;
};
struct PlayerLeft {
  int32_t actor = 0;
};
struct SetName {
  int32_t actor = 0;
  std::string nickName;
};
struct Instantiate {
  int32_t actor = 0;  // the owner
  int32_t viewId = 0;
  std::string prefab;
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  uint8_t group = 0;
};
struct Destroy {
  int32_t actor = 0;
  int32_t viewId = 0;
};
struct State {
  int32_t actor = 0;
  int32_t viewId = 0;
  std::vector<uint8_t> payload;  // a NetStream's bytes
};
// Sent by a client right after Hello: what it understands beyond the first protocol. The
// server sends a client only what it has declared.
struct ClientFeatures {
  // kSnapshots: car states gathered per server tick, quantised, one Snapshots datagram a tick.
  // kRejoinTokens: takes a RejoinToken with each joined room and presents it to come back.
  // kDatagrams: takes its snapshots as datagrams outside the link, keyed (see DatagramKey).
  // kPacedStates: with snapshots, times its car states to reach the server just before a tick
  // (see TickRate), so one datagram a tick carries every room-mate's new state.
  enum : uint32_t {
    kRedirects = 1,
    kRoomIds = 2,
    kServerClosing = 4,
    kSnapshots = 8,
    kRejoinTokens = 16,
    kDatagrams = 32,
    kPacedStates = 64,
  };
  uint32_t bits = 0;
};
// Instead of JoinFailed for a join-random, to a client that understands it: the seat is held
// in a room of another server; connect there and take it with JoinRoom{roomId, token}. With no
// token (a player coming back by id through another server), the client presents its rejoin
// token there instead.
struct Redirect {
  std::string address;  // "HOST:PORT"
  std::string roomId;
  std::string token;
};
// Joins the room with this server-given id: with the token of a redirect, or with the room's
// rejoin token to come back after a lost link while a seat is free.
struct JoinRoom {
  std::string roomId;
  std::string token;
};
// After RoomJoined, to a client that understands it: the joined room's id.
struct RoomIdentity {
  std::string roomId;
};
// The server is going away (a game that hosted the room has quit); the link closes next.
struct ServerClosing {
  std::string message;
};
// The server's answer to ClientFeatures: the declared features that need the server's consent
// (snapshots) and that it will use. An older server never answers; the client then keeps the
// first form.
struct ServerFeatures {
  uint32_t bits = 0;
};
// A client's own car state in the packed form (one whole SnapshotEntry), with the client's
// acknowledgement of the snapshots it has received. Only after the server agreed to snapshots.
struct PackedState {
  uint16_t ackTick = 0;  // the newest server tick received whole
  uint32_t ackMask = 0;  // bit i: tick ackTick - 1 - i was received whole too
  std::vector<uint8_t> entry;
};
// The car states of one server tick for one receiver: a run of SnapshotEntry, perhaps in
// several parts when the room is large.
struct Snapshots {
  uint16_t tick = 0;
  uint16_t sentAt = 0;  // the server's clock when it sent the tick, in 0.1 ms, wrapping
  uint8_t part = 0;
  uint8_t parts = 1;
  std::vector<uint8_t> entries;
};
// The acknowledgement of PackedState, for a client that has no car state to send with it.
struct SnapshotAck {
  uint16_t tick = 0;
  uint32_t mask = 0;
};
// After RoomIdentity, to a client that declared kRejoinTokens: what it presents with JoinRoom
// to come back to this room after a lost link. Good once, and for as long as the room lives.
struct RejoinToken {
  std::string roomId;
  std::string token;
};
// From a client that declared kDatagrams, after ClientFeatures: the key its snapshot datagrams
// begin with. The server may then send each tick's Snapshots outside the link, as one UDP
// datagram of its own ("PLSD", the key, the message), many in one system call; the client
// takes only those that come from the server's address with its key.
struct DatagramKey {
  uint64_t key = 0;
};
// Joins the room whose code (its label, unique across the lobby) a friend passed on, on
// whichever server holds it: RoomJoined here, a Redirect to a seat held there, or JoinFailed.
struct JoinCode {
  std::string code;
};
// After ServerFeatures, to a client that declared kPacedStates: the server's snapshot ticks a
// second. The client learns each tick's moment from the snapshots' arrivals and sends its car
// state to arrive just before every k-th tick (k = ticks a second over its states a second,
// counted on the tick numbers), as its room-mates at the same rate do.
struct TickRate {
  uint8_t ticksPerSecond = 0;
};
}  // namespace msg

// The position of each alternative is its kind byte on the wire (index + 1): append only.
using NetMessage = std::variant<msg::Hello, msg::Welcome, msg::JoinLobby, msg::LobbyJoined, msg::JoinRandom,
                                msg::CreateRoom, msg::JoinFailed, msg::RoomJoined, msg::LeaveRoom, msg::RoomLeft,
                                msg::PlayerJoined, msg::PlayerLeft, msg::SetName, msg::Instantiate, msg::Destroy,
                                msg::State, msg::ClientFeatures, msg::Redirect, msg::JoinRoom, msg::RoomIdentity,
                                msg::ServerClosing, msg::ServerFeatures, msg::PackedState, msg::Snapshots,
                                msg::SnapshotAck, msg::RejoinToken, msg::JoinCode,
                                msg::DatagramKey, msg::TickRate>;

// Error codes of JoinFailed.
enum class JoinError : int32_t {
  NoMatchFound = 32760,
  RoomExists = 32766,
  RoomFull = 32765,
  InvalidRequest = 32764,
  TooManyRooms = 32763,
  RoomGone = 32758,  // JoinRoom: no such room here, or the token is spent, expired or not for it
};

// The start of a snapshot datagram sent outside the link: "PLSD" and the receiver's key.
inline constexpr size_t kDatagramPrefixBytes = 12;
void WriteDatagramPrefix(std::vector<uint8_t>& out, uint64_t key);
// The key of a datagram that starts with the prefix; nullopt for anything else.
std::optional<uint64_t> ReadDatagramPrefix(const uint8_t* data, size_t size);

// One packet per message. Texts and lists past the limits are the caller's fault; they are
// cut to the limits so the packet still decodes.
std::vector<uint8_t> EncodeMessage(const NetMessage& message);
// Appends the packet EncodeMessage gives for these snapshots, without copying them into a message.
void AppendMessage(std::vector<uint8_t>& out, const msg::Snapshots& m);
// Nullopt for anything but exactly one well-formed message within the limits; `error` says why.
std::optional<NetMessage> DecodeMessage(const uint8_t* data, size_t size, std::string* error = nullptr);
// A PackedState read where it lies, its entry pointing into `data`: a server reads thousands
// of car states a second without building a message for each. False for any other packet,
// and for one DecodeMessage would refuse.
struct PackedStateView {
  uint16_t ackTick = 0;
  uint32_t ackMask = 0;
  const uint8_t* entry = nullptr;
  size_t entrySize = 0;
};
bool ReadPackedState(const uint8_t* data, size_t size, PackedStateView* out);
inline std::optional<NetMessage> DecodeMessage(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
  return DecodeMessage(bytes.data(), bytes.size(), error);
}
// "Hello", "State", ... for log lines.
const char* MessageName(const NetMessage& message);

}  // namespace pl
